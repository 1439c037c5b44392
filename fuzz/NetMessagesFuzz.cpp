// The records a peer sends through the network layer: the admission handshake, the player broadcasts
// and the avatar-sharing broadcasts, read with the framework's field reader. Whatever reads without
// MalformedMessage must write again to bytes that read back the same.
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "net/ConnectionToken.h"
#include "online/messages/GameMessages.h"

namespace {

using namespace qz::engine::net;
using namespace qz::network;
using namespace qz::network::avatarshare;

template <typename T>
void RoundTrip(std::span<const uint8_t> bytes) {
    T value;
    try {
        Reader r(bytes);
        value = r.Read<T>();
    } catch (const MalformedMessage&) {
        return;
    }
    Writer once;
    once.Write(value);
    Reader again(once.Data());
    Writer twice;
    twice.Write(again.Read<T>());
    if (!again.AtEnd() || !std::ranges::equal(once.Data(), twice.Data())) std::abort();
}

using Reading = void (*)(std::span<const uint8_t>);
constexpr Reading Readings[] = {
    RoundTrip<ConnectionToken>,
    RoundTrip<ConnectionResultBroadcast>,
    RoundTrip<PlayerProfileBroadcast>,
    RoundTrip<PlayerSeatAssignmentBroadcast>,
    RoundTrip<PlayerRosterBroadcast>,
    RoundTrip<AvatarShareOffer>,
    RoundTrip<AvatarShareRequest>,
    RoundTrip<AvatarShareUploadChunk>,
    RoundTrip<AvatarShareAck>,
    RoundTrip<AvatarShareAbort>,
    RoundTrip<AvatarShareAnnounce>,
    RoundTrip<AvatarShareUploadBegin>,
    RoundTrip<AvatarShareDownloadBegin>,
    RoundTrip<AvatarShareDownloadChunk>,
    RoundTrip<AvatarShareDenied>,
    RoundTrip<std::optional<std::string>>,
    RoundTrip<std::optional<std::vector<uint8_t>>>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qz::fuzz::QuietLog();
    qz::fuzz::FuzzInput input(data, size);
    Readings[input.choice % std::size(Readings)](input.rest);
    return 0;
}
