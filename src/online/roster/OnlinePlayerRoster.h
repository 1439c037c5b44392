// The host's seat table of an online table: two to four seats, seat 0 the host's. An admitted connection
// gets a seat held for it until its display name arrives; seats whose name never comes are released;
// the occupied seats make the roster that every client receives and the lobby shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::network {

class OnlinePlayerRoster {
public:
    enum class SlotState : int32_t { Empty = 0, PendingProfile = 1, Confirmed = 2, Bot = 3 };

    struct Slot {
        SlotState State = SlotState::Empty;
        int32_t ConnectionId = -1;
        float ReservedAt = 0;
        std::optional<std::string> DisplayName;
    };

    struct Entry {
        int32_t SeatIndex = 0;
        int32_t ConnectionId = -1;
        std::optional<std::string> DisplayName;
        bool IsBot = false;
        bool operator==(const Entry&) const = default;
    };

    static constexpr int MaxSlots = 4;
    static constexpr size_t NameUnits = 24;

    explicit OnlinePlayerRoster(int capacity);

    int Capacity() const { return capacity; }
    int ConfirmedCount() const;
    bool HasFreeSeat() const;
    const Slot& SlotAt(int seat) const { return slots.at(seat); }

    void ReserveHost(std::optional<std::string_view> displayName, int32_t connectionId);
    bool TryGetConfirmedPlayer(int32_t connectionId, int& seatIndex,
                               std::optional<std::string>& displayName) const;
    bool TryReserveConnection(int32_t connectionId, float now, int& seatIndex);
    bool TryConfirmProfile(int32_t connectionId, std::optional<std::string_view> displayName, int& seatIndex);
    bool ReleaseConnection(int32_t connectionId);
    std::vector<int32_t> ReleaseExpiredPending(float now, float timeoutSeconds);
    bool TryReserveBotSeat(int& seatIndex);
    void ReleaseBotSeat(int seatIndex);
    std::vector<Entry> GetEntries() const;
    std::string ToJson() const;

    // The roster's own sanitiser: no control characters, at most 24 units of whole characters, trimmed,
    // "Player" when empty. Unlike the display filter it keeps "<" as typed.
    static std::string SanitizeDisplayName(std::optional<std::string_view> value);

private:
    int FindConnection(int32_t connectionId) const;
    void ClearSlot(int seat);

    std::array<Slot, MaxSlots> slots{};
    int capacity;
};

}  // namespace qz::network
