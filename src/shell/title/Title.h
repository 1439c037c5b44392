// The flat title: the main menu and every panel it opens (challenges, free play, online, ranking,
// lottery with its rate page, result page and collection, shop, supporters' wall, chopstick skins,
// avatars, settings, quit). It keeps a stack of the open panels' close buttons, so that the back key
// closes the panel in front, shows the player's meat points and refreshes whatever depends on the
// player's server data.
#pragma once

#include <functional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Task.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "shell/data/SD_GachaData.h"
#include "shell/online/AvatarMenuHook.h"

namespace qz {

class UnlockButton;
class CustomItem;
class SignWall;

class Title : public engine::Component {
public:
    using ButtonRef = engine::Ref<engine::Button>;
    using ObjectRef = engine::Ref<engine::Object>;

    struct UIParam {
        ButtonRef buttonChallenge, buttonFreeMode, buttonFreeMode_V, buttonGameSettings, buttonExit,
            buttonExitGameSettings, buttonOnline, buttonExitOnline, buttonRanking, buttonExitRanking,
            buttonGacha, buttonExitGacha, buttonQuit, buttonQuitReturn, buttonShop, buttonExitShop,
            buttonSignWall, buttonExitSignWall, buttonCustom, buttonExitCustom, buttonAvatar,
            buttonExitAvatar;
        engine::Ref<engine::Animator> animatorCamera;
        engine::Ref<SignWall> signWall;
        ObjectRef objMenuChallenge, objMenuGameSettings, objMenuGameSettings_PC, objOnline, objPassword,
            objRanking, objGacha, objQuit, objShop, objCustom, objAvatar, objSaveDelete;
        struct ChallengeMenu {
            ButtonRef buttonScoreAttack, buttonTimeAttack, buttonCombo, buttonGrillMaster, buttonBestFriend,
                buttonExit;
        } menuChallenge;
        struct GachaMenu {
            ButtonRef buttonGacha, buttonGachaRate, buttonGachaRateExit, buttonGachaCollection,
                buttonGachaCollectionExit;
            ObjectRef objGachaRate, objGachaResult, objGachaCollection;
            engine::Ref<engine::Label> textCollectionCount;
            struct GachaResult {
                engine::Ref<engine::Animator> animator;
                engine::Ref<engine::Image> icon;
                engine::Ref<engine::Label> textName, textNum;
                ButtonRef buttonExit;
            } gachaResult;
        } menuGacha;
        struct CustomMenu {
            std::vector<engine::Ref<CustomItem>> chopSticks;
        } menuCustom;
        std::vector<engine::Ref<UnlockButton>> unlockButtons;
        // The avatar choice's controller; may be missing.
        engine::Ref<AvatarMenuHook> menuAvatar;
        engine::Ref<engine::Label> textMeatPoint;
        ObjectRef objMeatPoint;
    };

    UIParam uiParam;
    std::vector<ButtonRef> menuStacks;

    static Title* Instance() { return instance.Get(); }
    // How the program ends itself; the desktop sets it.
    static inline std::function<void()> quitApplication;

    static void Wire(engine::Button* button, std::function<void()> action);
    void BackMenu();
    void UpdateUI();
    engine::Task<> WaitCloseAsync(ObjectRef obj, ObjectRef obj2, ObjectRef obj3);
    engine::Task<> UpdateCancelAsync();

    void Push(engine::Button* button);
    // Removes a close button's entry: the newest one, once.
    void Pop(engine::Button* button);

    // The lottery: one draw, the drawn row, and the upload of the collection's display edits.
    engine::Task<> GachaAsync(int price);
    const SD_GachaData::Data* LotteryGacha() const;
    engine::Task<> SaveInventoryAsync(engine::CancellationToken token);

protected:
    void OnStart() override;

private:
    engine::Task<> StartAsync();
    engine::Task<> OpenSignWallAsync();
    void WireButtons();
    void ShowTitle(bool show) { GetObject().SetActive(show); }

    static inline engine::Ref<Title> instance;
};

// A background area: a click runs the back action of the title, or else of the grilling scene.
class OnClickBG : public engine::Component, public engine::PointerClickHandler {
public:
    static inline std::function<void()> gameBackMenu;
    void OnClick();
    void OnPointerClick(engine::PointerEventData&) override { OnClick(); }
};

}  // namespace qz
