#include "net/ConnectionToken.h"

namespace qz::network {

const char* ToString(ConnectionRejectReason reason) {
    switch (reason) {
        case ConnectionRejectReason::None: return "None";
        case ConnectionRejectReason::VersionMismatch: return "VersionMismatch";
        case ConnectionRejectReason::GameModeMismatch: return "GameModeMismatch";
        case ConnectionRejectReason::PasswordMismatch: return "PasswordMismatch";
        case ConnectionRejectReason::ServerFull: return "ServerFull";
        case ConnectionRejectReason::SessionNotAccepting: return "SessionNotAccepting";
        case ConnectionRejectReason::TickRateMismatch: return "TickRateMismatch";
    }
    return "Unknown";
}

void NetWrite(engine::net::Writer& w, const ConnectionToken& token) {
    w.WriteString(token.GameMode);
    w.WriteString(token.Version);
    w.WriteString(token.Password);
    w.WriteString(token.HostClientProof);
    w.WriteUInt16(token.TickRate);
}

ConnectionToken NetRead(engine::net::Reader& r, std::type_identity<ConnectionToken>) {
    ConnectionToken token;
    token.GameMode = r.ReadString();
    token.Version = r.ReadString();
    token.Password = r.ReadString();
    token.HostClientProof = r.ReadString();
    token.TickRate = r.ReadUInt16();
    return token;
}

void NetWrite(engine::net::Writer& w, const ConnectionResultBroadcast& result) {
    w.WriteBool(result.Passed);
    w.WriteInt32(int32_t(result.Reason));
}

ConnectionResultBroadcast NetRead(engine::net::Reader& r, std::type_identity<ConnectionResultBroadcast>) {
    ConnectionResultBroadcast result;
    result.Passed = r.ReadBool();
    result.Reason = ConnectionRejectReason(r.ReadInt32());
    return result;
}

}  // namespace qz::network
