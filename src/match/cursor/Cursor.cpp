/*
 * Turns a player's pointer and press into picking up, dragging, flipping and throwing pieces. Each
 * frame OnStep polls the input on the peer that drives the cursor and shows the pointer there at
 * once. A spawned cursor then sends its position and press changes to the host, whose handlers
 * call ApplyPositionUpdate and ApplyGrabInput; a cursor that is not spawned calls these two
 * directly, so both share the same rules. Positions travel as 0 to 1 fractions of the screen,
 * which lets peers with different resolutions agree. The held piece is a replicated reference that
 * is looked up anew at each use.
 */
#include "match/cursor/Cursor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/ReusedList.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTarget.h"
#include "engine/replication/NetworkObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "foundation/input/VirtualMouse.h"
#include "match/GameManager.h"
#include "match/MatchServices.h"
#include "match/cursor/NetProjection.h"
#include "match/table/Dish.h"
#include "match/table/EatAreaCollider.h"
#include "match/table/Veggy.h"
#include "match/vr/VRGrabContact.h"

namespace qz {

using namespace engine;

namespace {

Vec2 ScreenSize() {
    const IVec2 size = RenderTarget::ScreenSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

// ---- Position rules ----

Vec3 Cursor::NormalizeInputPosition(Vec3 p) {
    // At a width of 1920, x = 960 becomes 0.5 and x = -40 becomes 0. The divisor is at least 1, so
    // a screen of size zero does not divide by zero.
    const Vec2 size = ScreenSize();
    const float x = p.x / std::max(size.x, 1.0f), y = p.y / std::max(size.y, 1.0f);
    // Tested before clamping, since clamp lets a NaN through. The middle of the screen stands in
    // for an unusable position.
    if (!Finite(x) || !Finite(y)) return {0.5f, 0.5f, 0.0f};
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f), 0.0f};
}

// Applied to values that are already fractions, such as those received from another peer, so the
// stored position stays within 0 to 1.
Vec3 Cursor::SanitizeNormalizedPosition(Vec3 v) {
    if (!Finite(v.x) || !Finite(v.y)) return {0.5f, 0.5f, 0.0f};
    return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f), 0.0f};
}

Vec3 Cursor::NormalizedToScreenPosition(Vec3 v) {
    const Vec2 size = ScreenSize();
    return {v.x * size.x, v.y * size.y, v.z};
}

bool Cursor::IsFiniteVector(Vec3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

std::string Cursor::SanitizePlayerName(const std::string& value) {
    // Whole UTF-8 characters, control characters dropped, at most 24 kept.
    std::string out;
    // Counts characters, not bytes: a two-byte letter uses one of the 24, and a dropped control
    // character uses none.
    int kept = 0;
    for (size_t i = 0; i < value.size() && kept < 24;) {
        const auto lead = static_cast<unsigned char>(value[i]);
        // The high bits of the lead byte give the length of the sequence. A byte that fits no
        // pattern is taken as a single one, so the loop always advances.
        size_t length = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 1;
        // A sequence cut off by the end of the string is shortened to the bytes that are there,
        // which also keeps the read of value[i + 1] below in bounds.
        length = std::min(length, value.size() - i);
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (length == 2 && lead == 0xC2 && static_cast<unsigned char>(value[i + 1]) < 0xA0);
        if (!control) {
            out.append(value, i, length);
            ++kept;
        }
        i += length;
    }
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!out.empty() && isSpace(out.back())) out.pop_back();
    // Trimming comes after the limit, so 24 spaces followed by "Bob" end up empty and give the
    // default name.
    size_t start = 0;
    while (start < out.size() && isSpace(out[start])) ++start;
    out.erase(0, start);
    return out.empty() ? "Player" : out;
}

bool Cursor::SanitizeThrow(Vec3 velocity, Vec3 origin, Vec3 meatPosition, Vec3& safeVelocity,
                           Vec3& safeOrigin) {
    // Both outputs get a usable value before the first return, so a rejected throw leaves zero
    // velocity at the piece's own place.
    safeVelocity = Vec3(0.0f);
    safeOrigin = meatPosition;
    if (!IsFiniteVector(velocity)) return false;
    const float speedSqr = glm::dot(velocity, velocity);
    // Compares squares: anything slower than 0.01 is no throw, and the caller puts the piece down
    // instead.
    if (speedSqr < 0.0001f) return false;
    // Scales the whole vector, so the direction is kept: a throw at twice MaxThrowSpeed is
    // multiplied by 0.5.
    if (speedSqr > MaxThrowSpeed * MaxThrowSpeed) velocity *= MaxThrowSpeed / std::sqrt(speedSqr);
    safeVelocity = velocity;
    const Vec3 offset = origin - meatPosition;
    // A bad or distant origin does not reject the throw; it only starts from the piece instead.
    if (IsFiniteVector(origin) && glm::dot(offset, offset) <= MaxThrowOriginDistance * MaxThrowOriginDistance)
        safeOrigin = origin;
    return true;
}

// ---- Picking ----

bool Cursor::TryPickPressTarget(Vec3 rawScreenPos, PressPickResult& result) {
    // Finds what a flat press hits. The ray tests only dishes and the table; a dish or veggy it
    // strikes is the answer, and otherwise pieces are searched for around the point it struck.
    result = {};
    const Vec2 size = ScreenSize();
    const Vec3 norm = NormalizeInputPosition(rawScreenPos);
    const Vec3 screen{norm.x * size.x, norm.y * size.y, 0.0f};
    result.ray = NetProjection::ScreenPointToRay(screen);
    const uint32_t mask = Physics::LayerBit(TableLayers::Dishes) | Physics::LayerBit(TableLayers::Table);
    auto hit = Physics::Raycast(result.ray, 100.0f, mask);
    if (!hit || !hit->collider) return false;
    result.hitPoint = hit->point;
    Collider* chosen = hit->collider.Get();
    if (auto* dish = chosen->GetComponent<Dish>()) {
        result.dish = dish;
        return true;
    }
    if (auto* veggy = chosen->GetComponent<Veggy>()) {
        result.veggy = veggy;
        return true;
    }
    // Pieces are on a layer the ray ignores, so they are found by a small sphere around the hit
    // point, which forgives a press slightly beside one. The nearest centre wins; if there is
    // none, chosen is still the collider that the ray hit.
    const int count =
        Physics::OverlapSphere(hit->point, 0.04f, colliders, Physics::LayerBit(TableLayers::Meat));
    float best = INFINITY;
    for (int i = 0; i < count; ++i) {
        Collider* candidate = colliders[static_cast<size_t>(i)].Get();
        if (!candidate) continue;
        const Vec3 d = candidate->GetTransform().Position() - hit->point;
        const float distance = glm::dot(d, d);
        if (distance < best) {
            best = distance;
            chosen = candidate;
        }
    }
    // The buffer outlives this call, so its entries are cleared to keep no references to colliders
    // between picks.
    for (auto& c : colliders) c = nullptr;
    auto* meat = chosen->GetComponent<Meat>();
    // Only the nearest piece is judged. If it is already moving or cannot be controlled, the press
    // finds nothing rather than falling back to one farther away.
    if (!meat || meat->MoveStateValue() == static_cast<int>(MoveState::MoveStart) || !meat->IsControllable())
        return false;
    result.meat = meat;
    return true;
}

// Resolves a hand's press. A request that names a target is settled by contact; one that names
// none may only click a veggy in the given scene, so a dish or piece that merely lies under the
// pointer is not grabbed.
bool Cursor::TryPickVRPressTarget(Vec3 screenPos, const VRGrabRequest& request, const Scene* scene,
                                  PressPickResult& result, bool requireSpawnedMeat) {
    result = {};
    if (request.kind != VRGrabTargetKind::None) {
        Component* target = nullptr;
        Vec3 closest{0.0f};
        if (!VRGrabContact::TryResolve(request, scene, target, closest, requireSpawnedMeat)) return false;
        result.meat = dynamic_cast<Meat*>(target);
        result.dish = dynamic_cast<Dish*>(target);
        result.hitPoint = closest;
        const Vec2 size = ScreenSize();
        const Vec3 norm = NormalizeInputPosition(screenPos);
        // The contact needs no ray, but ApplyPress uses its direction to place a new piece.
        result.ray = NetProjection::ScreenPointToRay({norm.x * size.x, norm.y * size.y, 0.0f});
        return true;
    }
    PressPickResult flat;
    if (TryPickPressTarget(screenPos, flat) && flat.veggy && flat.veggy->GetObject().GetScene() == scene) {
        result = flat;
        return true;
    }
    return false;
}

// ---- Life ----

Meat* Cursor::HoldMeatObject() const {
    net::NetworkObject* object = holdMeat.Get().Get();
    return object ? object->GetComponent<Meat>() : nullptr;
}

void Cursor::SetHoldMeat(Meat* meat) {
    // The reference is to the network object at or above the piece, and null clears the hold.
    holdMeat.Set(
        net::NetworkObjectRef(meat ? meat->GetComponentInParent<net::NetworkObject>(true) : nullptr));
}

void Cursor::InitializeStandalone() {
    isStandalone = true;
    InitializeCore();
}

void Cursor::OnStartClient() {
    InitializeCore();
}

void Cursor::ShowPointerAgain() {
    if (Drives())
        if (auto* mouse = World::FindFirst<input::VirtualMouse>()) mouse->SetVisibleCursor(true);
}

void Cursor::OnStopClient() {
    ShowPointerAgain();
    // The ids are in the order in which InitializeCore subscribed them. Only a spawned cursor has
    // any, hence the check for all four.
    if (handlerIds.size() == 4) {
        position.OnChange().Unsubscribe(handlerIds[0]);
        playerName.OnChange().Unsubscribe(handlerIds[1]);
        isPress.OnChange().Unsubscribe(handlerIds[2]);
        chopStickId.OnChange().Unsubscribe(handlerIds[3]);
    }
    handlerIds.clear();
}

void Cursor::OnStopServer() {
    ReleaseHeldMeat();
}

void Cursor::InitializeCore() {
    // Both the standalone and the network start lead here; a second run would subscribe every
    // handler again.
    if (initialized) return;
    initialized = true;
    if (Object* root = World::FindWithTag("cursor_root")) GetObject().SetParent(root, false);
    if (IsSpawned()) {
        handlerIds.push_back(
            position.OnChange().Subscribe([this](const Vec3&, const Vec3& next, bool asServer) {
                // The server-side notification is skipped, so only the client-side one moves the
                // picture.
                if (!asServer) UpdateLocalDisplay(next);
            }));
        handlerIds.push_back(playerName.OnChange().Subscribe(
            [this](const std::string&, const std::string& next, bool asServer) {
                if (!asServer && textName) textName(next);
            }));
        handlerIds.push_back(isPress.OnChange().Subscribe([this](bool, bool, bool asServer) {
            if (!asServer) UpdateCursorSprite();
        }));
        handlerIds.push_back(chopStickId.OnChange().Subscribe([this](int32_t, int32_t, bool asServer) {
            if (!asServer) UpdateCursorSprite();
        }));
    }
    // The handlers report later changes only, so the values already present are shown by hand.
    if (textName) textName(playerName.Get());
    UpdateCursorSprite();
    if (Drives()) {
        // The chopsticks take the place of the on-screen pointer's own picture.
        if (auto* mouse = World::FindFirst<input::VirtualMouse>()) mouse->SetVisibleCursor(false);
        if (IsSpawned()) {
            // The replicated values are set on the host, so a spawned cursor asks for them by
            // call. The own name label is filled at once rather than waiting for the answer.
            setChopStickIdCall.Send(static_cast<int32_t>(savedChopStickId));
            if (textName) textName(SanitizePlayerName(nickName));
            setNameCall.Send(SanitizePlayerName(nickName));
        } else {
            chopStickId.Set(savedChopStickId);
            UpdateCursorSprite();
        }
    }
    // The own pointer shows where this device points; another player's where that player last was, as
    // the host had it when this peer joined, until it moves.
    UpdateLocalDisplay(Drives() ? NormalizeInputPosition(MatchServices::PointerPosition())
                                : SanitizeNormalizedPosition(position.Get()));
}

void Cursor::OnDestroyed() {
    if (isStandalone) ShowPointerAgain();
    if (IsHoldingMeat()) ReleaseHeldMeat();
}

void Cursor::SetName(const std::string& name) {
    if (IsSpawned()) {
        // The name goes out as given, because the host cleans it in SetNameServerRpc. On a spawned
        // cursor a call from anyone but the owner does nothing.
        if (IsOwner()) setNameCall.Send(name);
        return;
    }
    const std::string clean = SanitizePlayerName(name);
    const bool changed = clean != playerName.Get();
    playerName.Set(clean);
    if (isStandalone && changed && textName) textName(clean);
}

void Cursor::RequestFlipHeldMeat() {
    if (IsSpawned()) {
        if (IsOwner()) requestFlipCall.Send();
        return;
    }
    if (Meat* meat = HoldMeatObject()) meat->Flip();
}

void Cursor::SetOverlayVisible(bool visible) {
    // The whole pointer: the picture the skin sets and whatever else draws it beside that one.
    if (imageCursor) imageCursor->SetEnabled(visible);
    static thread_local engine::ReusedList<Image*> lists;
    auto images = lists.Take();
    GetObject().GetComponentsInChildren(*images, true);
    for (Image* image : *images) image->SetEnabled(visible);
}

void Cursor::RefreshDisplay() {
    if (initialized) UpdateLocalDisplay(displayed);
}

Vec3 Cursor::DisplayPoint(Vec3 norm) {
    // A mapper, when set, decides where the pointer lies in the world; otherwise the transform
    // takes screen pixels.
    return WorldMapper ? WorldMapper({norm.x, norm.y}) : NormalizedToScreenPosition(norm);
}

void Cursor::UpdateLocalDisplay(Vec3 norm) {
    // The fraction is remembered, not the mapped point, so RefreshDisplay and OnStep can map it
    // again after the canvas or the screen has changed.
    displayed = norm;
    GetTransform().SetPosition(DisplayPoint(norm));
}

void Cursor::UpdateCursorSprite() {
    if (!sprites || !imageCursor) return;
    imageCursor->sprite = sprites(chopStickId.Get(), isPress.Get());
}

// ---- The host's side of the owner's calls ----

void Cursor::SetNameServerRpc(std::string requestedName) {
    playerName.Set(SanitizePlayerName(requestedName));
}

void Cursor::SetChopStickIdServerRpc(int32_t requestedChopStickId) {
    chopStickId.Set(requestedChopStickId);
}

void Cursor::RequestFlipServerRpc() {
    if (Meat* meat = HoldMeatObject()) meat->Flip();
}

void Cursor::UpdatePositionServerRpc(Vec3 normalizedPos) {
    ApplyPositionUpdate(normalizedPos);
}

void Cursor::SetPressServerRpc(Vec3 normalizedPos, bool pressed, bool isLeft, bool isVRGrab,
                               bool attachStarted, VRGrabRequest request, Vec3 throwVelocity,
                               Vec3 throwOrigin) {
    // ApplyPress reads the throw from these members when the press ends. They are cleared on both
    // ways out, by return and by exception, so a later release cannot reuse an old velocity.
    pendingThrowVelocity = throwVelocity;
    pendingThrowOrigin = throwOrigin;
    try {
        ApplyGrabInput(normalizedPos, pressed, isLeft, isVRGrab, attachStarted, request);
    } catch (...) {
        pendingThrowVelocity = Vec3(0.0f);
        throw;
    }
    pendingThrowVelocity = Vec3(0.0f);
}

void Cursor::PlayVeggyClickTargetRpc() {
    MatchServices::PlayEatSE(SE_ID::Veggy);
}

// ---- Frame step ----

void Cursor::PollInput() {
    // Cleared before the source is polled, so a source that fills in only some fields does not
    // leave last frame's grab or throw behind.
    pollData.isVRGrab = false;
    pollData.grabAttachStarted = false;
    pollData.vrGrabRequest = {};
    pollData.throwVelocity = Vec3(0.0f);
    pollData.throwOrigin = Vec3(0.0f);
    GameManager* manager = GameManager::Instance();
    const bool canInput = manager && manager->CanInput();
    if (inputSource) {
        inputSource->Poll(pollData);
        // Overrides the source after it has polled. Losing input in mid-drag therefore looks like
        // a release, and the held piece is let go.
        if (!canInput) pollData.isPress = false;
        return;
    }
    pollData.mousePosition = MatchServices::PointerPosition();
    pollData.isPress = canInput && MatchServices::IsPressHeld();
}

void Cursor::OnStep() {
    if (!initialized) return;
    if (!Drives()) {
        // Another player's pointer stays where its last place maps to, also when it was placed before the
        // canvas it lies on had been laid out, as on a peer that joins while that player keeps still.
        const Vec3 at = DisplayPoint(displayed), now = GetTransform().Position();
        // The limit is a squared distance, so offsets up to 0.1 units are left and the transform
        // is not written every frame.
        if (glm::dot(at - now, at - now) > 0.01f) GetTransform().SetPosition(at);
        return;
    }
    PollInput();
    const Vec3 norm = NormalizeInputPosition(pollData.mousePosition);
    UpdateLocalDisplay(norm);

    if (IsSpawned()) {
        const float now = static_cast<float>(Time::UnscaledSinceStart());
        const Vec3 moved = norm - lastSentPosition;
        // The distance is measured from the last position sent, not from the last frame, so a slow
        // drift adds up until it is worth sending. The first position goes out without any
        // movement.
        if (now >= nextPositionSendTime &&
            (!hasSentPosition || glm::dot(moved, moved) >= PositionSendEpsilonSqr)) {
            updatePositionCall.SendOn(net::Channel::Unreliable, norm);
            hasSentPosition = true;
            lastSentPosition = norm;
            nextPositionSendTime =
                static_cast<float>(Time::UnscaledSinceStart()) + PositionSendIntervalSeconds;
        }
    } else {
        ApplyPositionUpdate(norm);
    }

    const bool p = pollData.isPress;
    // Besides press and release, a hand grab also reports when its attach state changes during the
    // press, since the tool may take hold only after the button went down.
    const bool changed =
        p != prevPress || (p && pollData.isVRGrab && pollData.grabAttachStarted != previousAttachStarted);
    if (changed) {
        // Taken only while pressed, so the release names the hand that pressed even if the poll
        // reports another by then.
        if (p) pressedLeftHand = pollData.isLeftHand;
        if (IsSpawned()) {
            setPressCall.Send(norm, p, pressedLeftHand, pollData.isVRGrab, pollData.grabAttachStarted,
                              pollData.vrGrabRequest, pollData.throwVelocity, pollData.throwOrigin);
            // The press call carries the position as well, so it counts as a position update and
            // restarts the interval.
            hasSentPosition = true;
            lastSentPosition = norm;
            nextPositionSendTime =
                static_cast<float>(Time::UnscaledSinceStart()) + PositionSendIntervalSeconds;
        } else {
            pendingThrowVelocity = pollData.throwVelocity;
            pendingThrowOrigin = pollData.throwOrigin;
            ApplyGrabInput(norm, p, pressedLeftHand, pollData.isVRGrab, pollData.grabAttachStarted,
                           pollData.vrGrabRequest);
            pendingThrowVelocity = Vec3(0.0f);
        }
    }
    // Stored last, because the comparison above needs the values of the frame before.
    prevPress = p;
    previousAttachStarted = pollData.grabAttachStarted;
}

// ---- The authority's side ----

void Cursor::ApplyGrabInput(Vec3 norm, bool pressed, bool isLeft, bool isVRGrab, bool attachStarted,
                            const VRGrabRequest& request) {
    // A new press fixes whether it is a hand grab, and this must be known before ApplyPress, which
    // reads it to choose the way of picking.
    if (!isPress.Get() && pressed) {
        vrGrabInput.Set(isVRGrab);
        grabAttachStarted.Set(isVRGrab && attachStarted);
    } else if (vrGrabInput.Get()) {
        // Once attached, the grab stays attached until release. The position is applied first even
        // on the release itself, so the piece is at the hand's last place when a throw origin is
        // measured against it.
        grabAttachStarted.Set(grabAttachStarted.Get() || attachStarted);
        ApplyPositionUpdate(norm);
    }
    if (isPress.Get() != pressed) ApplyPress(norm, pressed, isLeft, request);
    // Cleared only after ApplyPress, which needs the flag to decide whether the release may throw.
    if (!pressed) grabAttachStarted.Set(false);
}

void Cursor::ApplyPositionUpdate(Vec3 norm) {
    position.Set(SanitizeNormalizedPosition(norm));
    Meat* meat = HoldMeatObject();
    if (!meat || !CanAttachHeldMeat()) return;
    // A piece that has gone back to waiting while still held is started again before it is moved.
    if (meat->MoveStateValue() == static_cast<int>(MoveState::Wait)) meat->StartMove();
    const Vec2 size = ScreenSize();
    const Vec3 at = position.Get();
    const Vec3 screen{at.x * size.x, at.y * size.y, 0.0f};
    const Vec3 moved = holdPositionScreen - screen;
    // DRAG_PLAY_RANGE is compared with a squared pixel distance: a move of 3 by 4 pixels counts as
    // 25. A hand grab counts as a drag from the first update.
    meat->UpdatePosition(screen, glm::dot(moved, moved) > DRAG_PLAY_RANGE || vrGrabInput.Get());
}

std::optional<Vec3> Cursor::HeldPointAt(Vec3 screen) {
    const Ray ray = NetProjection::ScreenPointToRay(screen);
    auto hit = Physics::Raycast(ray, 100.0f, Physics::LayerBit(TableLayers::Table));
    if (!hit) return std::nullopt;
    // Goes back from the table along the ray by DRAG_Y, so the piece floats above the table yet
    // stays under the pointer. A ray that misses the table gives no point.
    return hit->point - ray.direction * Meat::DRAG_Y;
}

void Cursor::ApplyPress(Vec3 norm, bool pressed, bool isLeft, const VRGrabRequest& request) {
    position.Set(SanitizeNormalizedPosition(norm));
    // The old state is read before it is overwritten, as the sprite check below needs both.
    const bool wasPressed = isPress.Get();
    isPress.Set(pressed);
    if (pressed) isLeftHand.Set(isLeft);
    // A standalone cursor has no change handlers, so the picture is updated here.
    if (isStandalone && wasPressed != pressed) UpdateCursorSprite();
    const Vec2 size = ScreenSize();
    const Vec3 at = position.Get();
    const Vec3 screen{at.x * size.x, at.y * size.y, 0.0f};
    const bool vr = vrGrabInput.Get();

    if (pressed) {
        PressPickResult pick;
        const bool found =
            vr ? TryPickVRPressTarget(screen, request, GetObject().GetScene(), pick, IsSpawned())
               : TryPickPressTarget(screen, pick);
        // The press stays recorded although nothing was picked, so holding the button and moving
        // onto a piece does not pick it up.
        if (!found) return;
        if (pick.dish) {
            // A hand holds the new piece in its tool from the start, where the drag will keep it: the
            // dish that the hand touched may be shown somewhere else than it stands, and a piece made at
            // the dish would wait there for the hand's next move.
            Vec3 dragPosition = pick.hitPoint - 0.1f * pick.ray.direction;
            // If the ray misses the table, the point just in front of the dish is kept.
            if (vr) dragPosition = HeldPointAt(screen).value_or(dragPosition);
            Meat* created = pick.dish->CreateMeat(pick.hitPoint, dragPosition, isEndress, vr);
            if (!created) return;
            // A piece taken from a dish is in the tool from the start, so its release may throw
            // without a separate attach report.
            if (vr) grabAttachStarted.Set(true);
            created->StartMove();
            SetHoldMeat(created);
            holdPositionScreen = screen;
            if (vr) created->UpdatePosition(screen, true);
        } else if (pick.veggy) {
            // For a spawned cursor this runs on the host, so the click goes out by call instead of
            // sounding there.
            if (IsSpawned())
                veggyClickCall.Send();
            else
                MatchServices::PlayEatSE(SE_ID::Veggy);
        } else if (pick.meat) {
            pick.meat->StartMove();
            SetHoldMeat(pick.meat);
            holdPositionScreen = screen;
            // Together with holdPositionScreen this lets the release tell a click from a drag.
            holdTime = static_cast<float>(Time::SinceStart());
        }
        return;
    }

    Meat* meat = HoldMeatObject();
    if (!meat) return;
    // A throw needs a hand grab that has attached and an installed launcher. If the velocity is
    // rejected or the launcher declines, the release carries on below as an ordinary put-down.
    if (vr && grabAttachStarted.Get() && ThrowLauncher) {
        Vec3 velocity, origin;
        if (SanitizeThrow(pendingThrowVelocity, pendingThrowOrigin, meat->GetTransform().Position(), velocity,
                          origin) &&
            ThrowLauncher(*meat, velocity, origin, OwnerId())) {
            // The launcher has taken the piece over, so it is let go without EndMove or a flip.
            SetHoldMeat(nullptr);
            return;
        }
    }
    meat->EndMove();
    const Vec3 moved = holdPositionScreen - screen;
    // A release that is both near the press point and quick is a click and turns the piece over.
    // EndMove comes first, so the flip acts on a piece that is no longer dragged. Hands never flip
    // this way.
    if (!vr && glm::dot(moved, moved) <= DRAG_PLAY_RANGE &&
        static_cast<float>(Time::SinceStart()) - holdTime < DRAG_TIME)
        meat->Flip();
    SetHoldMeat(nullptr);
}

void Cursor::ReleaseHeldMeat() {
    // Fetched before the hold is cleared, since afterwards the piece could no longer be found to
    // end its move.
    Meat* meat = HoldMeatObject();
    SetHoldMeat(nullptr);
    isPress.Set(false);
    grabAttachStarted.Set(false);
    if (meat) meat->EndMove();
}

}  // namespace qz
