// The splash: waits for the application's start-up, stays up for two and a half seconds or until a
// button is pressed, then opens the title of the presentation the game was started in.
#pragma once

#include "engine/core/Task.h"
#include "engine/ui/Graphic.h"

namespace qz {

class Logo : public engine::Component {
public:
    static constexpr float ShowSeconds = 2.5f;

    engine::Ref<engine::Image> bg1;
    float timer = 0;
    bool isInitialized = false;
    bool isFinished = false;

    // "TitleVR" when the game was started in the headset and that scene exists, else "Title".
    static const char* NextScene();

protected:
    void OnStart() override;
    void OnStep() override;

private:
    engine::Task<> StartAsync();
    void LoadNext();
};

}  // namespace qz
