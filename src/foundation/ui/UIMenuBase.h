// An animated menu panel: it opens and closes through its animator ("bShow", and the hiding state "Out"),
// wires its own open and close buttons, and keeps one stack of open panels for the whole process, so that
// a back action closes the newest first.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Task.h"
#include "engine/ui/Selectable.h"

namespace qz::core {

class UIMenuBase : public engine::Component {
public:
    struct UIBaseParam {
        std::vector<engine::Ref<engine::Button>> buttonOpens;
        std::vector<engine::Ref<engine::Button>> buttonCloses;
        float openDelayTime = 0;   // seconds of game time before the panel shows
        float closeDelayTime = 0;  // before it starts to hide
        engine::Ref<engine::Animator> animator;
        engine::Ref<engine::Object> rootObject;  // open while active
    };

    std::shared_ptr<UIBaseParam> uiBaseParam;  // set in scene data; a missing one is warned about
    bool isDefaultOpen = false;
    bool canButtonClose = true;
    bool IsBlockBackFromKey = false;

    // Starts the opening of a closed panel; false when it is already open.
    virtual bool Open(float speed);
    engine::Task<> OpenAsync(float speed);
    // Starts the closing; false while a transition runs, when closed, when a button close is not allowed,
    // or while back closes are blocked.
    virtual bool Close(bool buttonClose);
    engine::Task<> CloseAsync();
    bool IsActive() const;
    bool IsPlaying() const { return isPlaying; }

    // The newest live panel on the stack (closed and destroyed ones above it are dropped).
    static bool TryPeekMenu(UIMenuBase*& menu);
    // The back action: closes the newest panel unless it blocks it.
    static void PopMenuStack();
    // A start-up hook empties it before the first scene.
    static void ClearMenuStack() { menuStack.clear(); }
    static size_t MenuStackSize() { return menuStack.size(); }

protected:
    void OnCreated() override;

private:
    static inline std::vector<engine::Ref<UIMenuBase>> menuStack;
    bool isPlaying = false;
};

}  // namespace qz::core
