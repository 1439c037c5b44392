// The one line of text an online table shows while it is being set up (searching, hosting with the head
// count and room number, the start countdown, waiting for the host, the free table's head count) and the
// failure return every host and join failure ends in: a notice with the reason of a refusal, five
// seconds, and back to the title.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/scene/Component.h"
#include "net/ConnectionToken.h"
#include "online/table/OnlineModeExtensions.h"

namespace qz {

class OnlineTableState;

class NetStatusLine final : public engine::Component {
public:
    static constexpr float FailureNoticeSeconds = 5.0f;

    static std::string GetNetworkStatusText(int id);
    static std::string GetConnectionRejectReasonText(network::ConnectionRejectReason reason);
    // The host's line: head count, room number for a friend or free host, and the countdown.
    static std::string HostText(OnlineMode mode, float memberCount, const std::string& sessionID,
                                std::optional<float> timer);
    static std::string FailureText(std::optional<network::ConnectionRejectReason> reason);

    void UpdateNetStats_Host(bool withTimer);
    void UpdateNetStats_FreeMultiClient();
    void ConfigureFreeMultiHud();
    // Writes the line when the scene has one.
    void Write(const std::string& text);
    engine::Task<> ConnectFailedAsync(
        std::optional<network::ConnectionRejectReason> rejectReason = std::nullopt);

private:
    OnlineTableState& S();
};

}  // namespace qz
