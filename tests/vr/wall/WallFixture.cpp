/*
 * Gives each test an empty stage and small builders to furnish it. SetUp and TearDown both reset
 * the frame loop, the scenes and the application manager, state that would otherwise carry from
 * one test into the next. The builders put objects into that fresh scene, so a derived fixture
 * calls this SetUp before it adds anything. The fonts made there are the very ones AddFontRoot
 * hangs on labels, which lets a test compare a label's font by pointer.
 */
#include "tests/vr/wall/WallFixture.h"

#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/app/SystemManager.h"
#include "shell/save/SaveDataContainer.h"
#include "shell/text/TextSetting.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/engine/text/TestFonts.h"

namespace qz::testing {

using namespace engine;

void WallTest::SetUp() {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    Time::Reset();
    SystemManager::ResetForTests();
    bodyFont = text::Font::FromFaces(
        TextSetting::DEFAULT_FONT_NAME_SDF,
        {text::TestFonts::Body()->Faces().begin(), text::TestFonts::Body()->Faces().end()});
    chineseFont = text::Font::FromFaces(TextSetting::CHINESE_SIMP_FONT_NAME_SDF,
                                        {text::TestFonts::Simplified()->Faces()[0]});
}

void WallTest::TearDown() {
    FrameLoop::Shutdown();
    SceneManager::Reset();
    SystemManager::ResetForTests();
}

MeshRenderer& WallTest::AddBox(const char* name, Vec3 center, Vec3 size) {
    Object& object = Object::Create(name);
    object.GetTransform().SetPosition(center);
    auto& renderer = object.AddComponent<MeshRenderer>();
    // BoxData takes half extents: a 0.2 thick wall centred at z 2.40 reaches 0.1 either way, which
    // puts its inner face at 2.30.
    renderer.mesh = Mesh::Create(engine::testing::BoxData(size * 0.5f));
    return renderer;
}

void WallTest::AddRoomWalls() {
    AddBox("Wall_N", {0.0f, 0.78f, 2.40f}, {7.2f, 3.0f, 0.2f});
    AddBox("Wall_S", {0.0f, 0.78f, -2.40f}, {7.2f, 3.0f, 0.2f});
    AddBox("Wall_E", {3.60f, 0.78f, 0.0f}, {0.2f, 3.0f, 4.8f});
    AddBox("Wall_W", {-3.60f, 0.78f, 0.0f}, {0.2f, 3.0f, 4.8f});
}

void WallTest::AddFontRoot() {
    Object& canvasObject = Object::Create("Canvas");
    AddRect(canvasObject);
    canvasObject.AddComponent<Canvas>();
    Object& cursor = Object::Create("CursorRoot", &canvasObject);
    AddRect(cursor);
    cursor.SetTag("cursor_root");
    for (const auto& font : {bodyFont, chineseFont}) {
        Object& holder = Object::Create(font->Name(), &canvasObject);
        AddRect(holder);
        holder.AddComponent<Label>().SetFont(font);
    }
}

void WallTest::SetLanguage(int language) {
    SystemManager* system = SystemManager::Current();
    // Only the first call builds the manager; later ones change the language in the same record. A
    // manager that already exists must carry SaveData with settings filled in.
    if (!system) {
        system = &Object::Create("SystemManager").AddComponent<SystemManager>();
        system->SaveData = std::make_shared<save::SaveDataContainer>();
        system->SaveData->settings.emplace();
    }
    system->SaveData->settings->language = language;
}

void WallTest::Frames(int count) {
    FrameLoop::RunFrames(count);
}

}  // namespace qz::testing
