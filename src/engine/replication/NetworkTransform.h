// Keeps the local pose (position, rotation and, if asked, scale) of an object of a networked object the
// same on every peer. One side samples it at each network tick and sends it only when it has changed:
// the server, or the owner's client (an avatar's anchors, say). The others move toward each pose they
// receive over the send interval, or take it at once when it comes with a reliable update, so that a
// handler that runs with that update finds the pose in place.
//
// A peer that moves the object itself for a while (a local pose source, a motion it plays) asks the
// transform to give way: received poses are then kept back, and followed again once it lets go.
#pragma once

#include <functional>

#include "engine/replication/NetworkBehaviour.h"

namespace qz::engine::net {

class NetworkTransform;

struct NetworkTransformSettings {
    enum class Authority { Server, Owner } authority = Authority::Server;
    float sendInterval = 0.1f;  // seconds; observers interpolate over the same time
    bool syncScale = true;
    bool interpolate = true;
    // How far the pose must move from the one last sent before it is sent again: metres, and degrees.
    // Small values keep a precise pose exact; a pose with idle wander of its own (an avatar's hands) uses
    // larger ones, so that a still player costs the others nothing.
    float positionThreshold = 1e-4f;
    float rotationThresholdDegrees = 1e-3f;
};

struct Pose {
    Vec3 position{0.0f};
    Quat rotation = Math::Identity;
    Vec3 scale{1.0f};
};

class PoseMember final : public SyncMember {
public:
    PoseMember(NetworkTransform* owner, const NetworkTransformSettings& settings);

    void WriteFull(Writer& w) const override;
    void ReadFull(Reader& r, ApplyAs as) override;
    void NotifyInitial(Notifications&) override {}
    void WriteDelta(Writer& w) override { WriteFull(w); }
    void ReadDelta(Reader& r, ApplyContext& context) override;
    void Sample() override;
    bool OwnerSends() const override;

private:
    friend class NetworkTransform;
    Pose Read(Reader& r) const;
    bool Samples() const;

    NetworkTransform& transform;
    NetworkTransformSettings config;
    Pose value;
    bool hasValue = false;
};

class NetworkTransform final : public NetworkBehaviour {
public:
    explicit NetworkTransform(NetworkTransformSettings settings = {})
        : settings(settings), pose(this, settings) {}

    const NetworkTransformSettings& Settings() const { return settings; }
    // While this answers true, received poses are kept back and the local pose stays.
    std::function<bool()> giveWayWhile;
    void SetGiveWay(bool value) { givingWay = value; }
    bool GivesWay() const { return givingWay || (giveWayWhile && giveWayWhile()); }
    // On the side that samples: whether its poses go out. Off while every other peer poses the object
    // itself from what it already has; the pose of the moment goes out again once it is back on.
    void SetSending(bool value) { sending = value; }
    bool Sends() const { return sending; }

    int ExecutionOrder() const override { return -1000; }

protected:
    void OnStep() override;

private:
    friend class PoseMember;
    Pose Current() const;
    void Apply(const Pose& p);
    void Receive(const Pose& p, bool atOnce);

    NetworkTransformSettings settings;
    PoseMember pose;
    bool givingWay = false;
    bool sending = true;
    // Interpolation toward the last received pose.
    bool moving = false;
    Pose from, to;
    double startedAt = 0;
};

}  // namespace qz::engine::net
