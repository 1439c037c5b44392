/*
 * Turns the state of a running game into lines on the output, mostly by comparing each frame with
 * the one before. AfterFrame reads the scene, status, seat, table, players, meat and result, and
 * prints a line where a value differs from the copy kept in a last... field. Reactions does the
 * same for each seat's eating state. Events that leave no lasting state, such as a piece eaten,
 * are printed by handlers the constructor subscribes.
 */
#include "tests/play/PeerReports.h"

#include <fmt/format.h>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "match/GameManager.h"
#include "match/cursor/Cursor.h"
#include "match/meat/Meat.h"
#include "match/meat/MeatHoldVisual.h"
#include "online/avatars/FixedViewAvatarDriver.h"
#include "online/player/PlayerAvatarSync.h"
#include "online/table/OnlineSceneParts.h"
#include "online/table/OnlineTableState.h"
#include "online/table/Result_Net.h"
#include "shell/app/SystemManager.h"
#include "tests/play/ChildProcess.h"
#include "tests/play/OnlinePeer.h"

namespace qz::play {

using namespace engine;

// The handlers capture nothing, so they print straight away, whenever the event fires, and not in
// step with AfterFrame.
PeerReports::PeerReports(OnlinePeer& owner) : peer(owner) {
    Meat::Eaten().Subscribe([](Meat* meat, int area) {
        // With no piece to ask, the grade is printed as -1.
        Say(fmt::format("eaten area={} grade={}", area, meat ? static_cast<int>(meat->CurrentGrade()) : -1));
    });
    Meat::OnDone().Subscribe([] { Say("done"); });
    // A piece in a face, as every peer hears of it: whose face, and whether the piece shows on that head.
    PlayerAvatarSync::FaceHit.Subscribe([](PlayerAvatarSync& avatar, net::NetworkObject* meat) {
        const auto* visual = meat ? meat->GetObject().GetComponentInChildren<MeatHoldVisual>(true) : nullptr;
        Say(fmt::format("face hit seat={} mine={} on-head={}", avatar.SeatIndex(),
                        avatar.IsLocalPlayer() ? 1 : 0, visual && visual->IsAttached() ? 1 : 0));
    });
}

void PeerReports::AfterFrame() {
    const std::string scene = peer.SceneName();
    if (scene != lastScene) {
        lastScene = scene;
        // Forgetting these makes the new scene report its status, result and meat count even when
        // they equal the old scene's; -1 can match no count. The seat and the players are kept, so
        // they are printed again only if they differ.
        lastStatus.clear();
        lastResult.clear();
        lastMeats = -1;
        Say("scene " + scene);
    }
    // Compares the manager's address, so a new table is noticed even when the scene's name stays
    // the same. Losing the manager is remembered too, but prints nothing.
    if (GameManager* now = GameManager::Instance(); now != lastManager) {
        lastManager = now;
        if (now) Say("table " + scene);
    }
    const std::string status = peer.Status();
    if (status != lastStatus) {
        lastStatus = status;
        std::string flat = status;
        // A status of several lines has to stay one line for the reader: "a\nb" goes out as "a|b".
        for (char& c : flat)
            if (c == '\n') c = '|';
        Say("status " + flat);
    }
    GameManager* manager = GameManager::Instance();
    OnlineSceneParts* parts = manager ? manager->GetComponent<OnlineSceneParts>() : nullptr;
    if (SystemManager* system = SystemManager::Current(); system && peer.AtTable()) {
        const int seat = system->MySeatIndex();
        if (seat != lastSeat) {
            lastSeat = seat;
            Say(fmt::format("seat {}", seat));
        }
    }
    // Runs on the change in either direction, but prints only on becoming ready. The room follows
    // "ready host" in the same frame, and only when the session has an ID.
    if (peer.AtTable() != lastReady) {
        lastReady = peer.AtTable();
        if (lastReady) Say(GameManager::NetIsServer() ? "ready host" : "ready guest");
        OnlineTableState* state = manager ? OnlineTableState::Find(*manager) : nullptr;
        if (lastReady && state && GameManager::NetIsServer() && !state->sessionID.empty())
            Say("room " + state->sessionID);
    }
    if (OnlineTableState* state = manager ? OnlineTableState::Find(*manager) : nullptr) {
        std::string names;
        for (const ConnectData& player : state->host_connectDatas) names += player.UserName + ";";
        // The names are stored only at the table, so a list that fills up earlier is still printed
        // once the table is ready.
        if (names != lastPlayers && peer.AtTable()) {
            lastPlayers = names;
            Say("players " + names);
        }
    }
    Reactions();
    const int meats = peer.MeatCount();
    if (meats != lastMeats && peer.AtTable()) {
        lastMeats = meats;
        Say(fmt::format("meats {}", meats));
    }
    if (parts && parts->result_Net && parts->result_Net->IsActive()) {
        std::string rows;
        // A row reads rank|name|score|mine, for example "1|Ann|300|1;".
        for (const auto& row : parts->result_Net->LastResults())
            rows += fmt::format("{}|{}|{}|{};", row.rank, row.name, row.score, row.isMine ? 1 : 0);
        // The pointers are counted only when the rows change, so the line describes the moment the
        // result appeared or altered.
        if (rows != lastResult) {
            lastResult = rows;
            // Other players' pointers drawn over the board, which should show none.
            int pointers = 0;
            for (Cursor* cursor : World::FindAll<Cursor>())
                if (!cursor->IsOwner())
                    for (Image* image : cursor->GetObject().GetComponentsInChildren<Image>())
                        if (image->IsActiveAndEnabled()) ++pointers;
            Say(fmt::format("result {} host={} pointers={}", rows,
                            parts->result_Net->ShowsHostButtons() ? 1 : 0, pointers));
        }
    }
}

// Another player seen eating: a flat player's avatar carrying a piece to its mouth, a headset player's
// hand at its own face.
void PeerReports::Reactions() {
    // Away from the table the states are dropped, so at the next one each seat starts as not
    // eating.
    if (!peer.AtTable()) {
        reacting.clear();
        return;
    }
    for (PlayerAvatarSync* avatar : World::FindAll<PlayerAvatarSync>()) {
        if (avatar->IsLocalPlayer() || avatar->SeatIndex() < 0) continue;
        bool eating = false;
        if (const auto* simulated = avatar->GetObject().GetComponent<FixedViewAvatarDriver>())
            eating = simulated->IsEatMotionActive();
        else if (avatar->IsVRDevice() && avatar->headAnchor && avatar->handRAnchor) {
            // The anchors as the headset's owner sends them: its right hand comes up to the face, about
            // a third of a metre from the eyes, while at rest and over the table it is half a metre and more.
            eating = glm::distance(avatar->headAnchor->Position(), avatar->handRAnchor->Position()) < 0.38f;
        }
        // A seat seen for the first time starts as false. The line is printed on the step from not
        // eating to eating, so one long bite gives one line, and a second needs a pause between.
        bool& was = reacting[avatar->SeatIndex()];
        if (eating && !was) Say(fmt::format("reaction seat={} eats", avatar->SeatIndex()));
        was = eating;
    }
}

}  // namespace qz::play
