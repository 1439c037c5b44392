/*
 * Assembles the two models shown at a match's end from mesh files, each as named children under
 * one root, and registers their builders by address. No part is given a position, so the layout
 * lives in the meshes themselves and a replaced mesh must keep the same origin.
 */
#include "content/vr/results/ResultContent.h"

#include "content/Models.h"
#include "engine/scene/Template.h"

namespace qz::content {

using namespace engine;

namespace {

const Surface Lacquer{"common/white.png", {0.12f, 0.035f, 0.03f, 1}, 0.7f, 0.35f};  // red-black case
// The two metal surfaces tint a metal texture; the others tint plain white.
const Surface Brass{"room/metal.png", {0.95f, 0.72f, 0.35f, 1}, 0.6f, 0.45f};
const Surface Cable{"common/white.png", {0.06f, 0.06f, 0.06f, 1}, 0.4f, 0.2f};
const Surface Plaster{"common/white.png", {0.82f, 0.78f, 0.7f, 1}, 0.2f, 0.1f};
const Surface Iron{"room/metal.png", {0.22f, 0.2f, 0.19f, 1}, 0.55f, 0.35f};
const Surface Vermilion{"common/white.png", {0.86f, 0.2f, 0.08f, 1}, 0.75f, 0.45f};
const Surface Gold{"common/white.png", {0.93f, 0.68f, 0.2f, 1}, 0.75f, 0.5f};
const Surface Mark{"common/white.png", {0.97f, 0.95f, 0.9f, 1}, 0.3f, 0.1f};
const Surface SignBoard{"common/white.png", {0.05f, 0.045f, 0.04f, 1}, 0.5f, 0.2f};  // white letters on it
const Surface BadgeInk{"common/white.png", {0.98f, 0.84f, 0.36f, 1}, 0.4f, 0.2f};

// The body takes two surfaces and their order matters: swapping them would swap the case and its
// trim.
Object& BuildLeaderboard(Object* parent) {
    Object& root = Object::Create("LEDLeaderboard", parent);
    AddModel(&root, "Body", "results/board_body.mesh", {Lacquer, Brass});
    AddModel(&root, "Cables", "results/board_cables.mesh", {Cable});
    AddModel(&root, "CeilingMount", "results/board_mount.mesh", {Plaster});
    // The LED faces and the lamp are added through helpers that take no Surface, so unlike the
    // body their look is not chosen here.
    AddLedFace(root, "LED_Main", "results/board_main.mesh");
    AddLedFace(root, "LED_Ticker", "results/board_ticker.mesh");
    AddUnlitModel(root, "PowerLamp", "results/board_lamp.mesh");
    return root;
}

// Each mark is a sibling of its button, not a child, so code that moves a button must move its
// mark as well. The same holds for the lid with its band and ears. The builder puts no component
// of its own on the root.
Object& BuildButtons(Object* parent) {
    Object& root = Object::Create("ResultButtons", parent);
    AddModel(&root, "Lid", "results/stand_lid.mesh", {Iron});
    AddModel(&root, "Lid_Band", "results/stand_lid_band.mesh", {Brass});
    AddModel(&root, "Lid_Ears", "results/stand_lid_ears.mesh", {Iron});
    AddModel(&root, "Body", "results/stand_body.mesh", {Lacquer});
    AddModel(&root, "Button_Replay", "results/stand_replay.mesh", {Vermilion});
    AddModel(&root, "Button_Replay_Mark", "results/stand_replay_mark.mesh", {Mark});
    AddModel(&root, "Button_Title", "results/stand_title.mesh", {Gold});
    AddModel(&root, "Button_Title_Mark", "results/stand_title_mark.mesh", {Mark});
    AddModel(&root, "Label_Replay", "results/stand_sign_replay.mesh", {SignBoard});
    AddModel(&root, "Label_Title", "results/stand_sign_title.mesh", {SignBoard});
    AddModel(&root, "Badge_A", "results/stand_badge_a.mesh", {BadgeInk});
    AddModel(&root, "Badge_B", "results/stand_badge_b.mesh", {BadgeInk});
    return root;
}

}  // namespace

// The addresses are plain strings here, so a change must be matched wherever they are loaded.
void RegisterResultTemplates() {
    Template::Register("VR/LEDLeaderboard", BuildLeaderboard);
    Template::Register("VR/ResultButtons", BuildButtons);
}

}  // namespace qz::content
