// The input of a flat-screen player seated at an online table with a first-person camera: the mouse
// pointer in that view becomes a point on the table, handed to the player's own cursor as that point's
// position on the shared virtual camera's screen.
#pragma once

#include "engine/render/Camera.h"
#include "match/cursor/Cursor.h"

namespace qz {

class PCNetCursorDriver : public engine::Component, public ICursorInputSource {
public:
    engine::Ref<engine::Camera> firstPersonCamera;
    float tableHeight = 0.1f;  // m: the plane the pointer is projected onto

    void SetCamera(engine::Camera* camera) { firstPersonCamera = engine::Ref<engine::Camera>(camera); }
    Cursor* BoundCursor() const { return cursor.Get(); }
    void Poll(Cursor::PollData& data) override;

protected:
    void OnStep() override;

private:
    engine::Ref<Cursor> cursor;
};

}  // namespace qz
