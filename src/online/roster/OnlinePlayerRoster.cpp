/*
 * Keeps the seats in a fixed array whose index is the seat number and of which only the first
 * capacity entries are used. A connection goes from Empty to PendingProfile in
 * TryReserveConnection and to Confirmed in TryConfirmProfile; a release or an expired wait empties
 * the slot again. Bots go straight from Empty to Bot and back. Seat 0 is written only by
 * ReserveHost, and the loops that hand out or expire seats start at 1.
 */
#include "online/roster/OnlinePlayerRoster.h"

#include <nlohmann/json.hpp>

#include "foundation/core/DisplayNameFilter.h"

namespace qz::network {

// Clamps to 2..4 instead of failing: 0 gives 2, 3 stays 3, 9 gives 4.
OnlinePlayerRoster::OnlinePlayerRoster(int requested)
    : capacity(requested > 4 ? 4 : (requested < 3 ? 2 : requested)) {}

int OnlinePlayerRoster::ConfirmedCount() const {
    int count = 0;
    for (int i = 0; i < capacity; ++i) count += slots[i].State == SlotState::Confirmed;
    return count;
}

bool OnlinePlayerRoster::HasFreeSeat() const {
    for (int i = 0; i < capacity; ++i)
        if (slots[i].State == SlotState::Empty) return true;
    return false;
}

std::string OnlinePlayerRoster::SanitizeDisplayName(std::optional<std::string_view> value) {
    return CleanDisplayName(value.value_or(""), NameUnits, false, DisplayNameFilter::FallbackName);
}

// An empty slot carries an id too, -1 by default, so the state is tested before the id.
int OnlinePlayerRoster::FindConnection(int32_t connectionId) const {
    for (int i = 0; i < capacity; ++i)
        if (slots[i].State != SlotState::Empty && slots[i].ConnectionId == connectionId) return i;
    return -1;
}

void OnlinePlayerRoster::ClearSlot(int seat) {
    slots[seat] = Slot{};
}

// Overwrites seat 0 without a pending phase. ReservedAt is 0 because only pending slots have it
// read.
void OnlinePlayerRoster::ReserveHost(std::optional<std::string_view> displayName, int32_t connectionId) {
    slots[0] = {SlotState::Confirmed, connectionId, 0, SanitizeDisplayName(displayName)};
}

bool OnlinePlayerRoster::TryGetConfirmedPlayer(int32_t connectionId, int& seatIndex,
                                               std::optional<std::string>& displayName) const {
    int seat = FindConnection(connectionId);
    if (seat >= 0 && slots[seat].State == SlotState::Confirmed) {
        seatIndex = seat;
        displayName = slots[seat].DisplayName;
        return true;
    }
    seatIndex = -1;
    displayName.reset();
    return false;
}

bool OnlinePlayerRoster::TryReserveConnection(int32_t connectionId, float now, int& seatIndex) {
    // A repeated request gets the seat already held and leaves ReservedAt alone, so asking again
    // does not extend the wait.
    if (int seat = FindConnection(connectionId); seat >= 0) {
        seatIndex = seat;
        return true;
    }
    for (int i = 1; i < capacity; ++i)
        if (slots[i].State == SlotState::Empty) {
            slots[i] = {SlotState::PendingProfile, connectionId, now, std::nullopt};
            seatIndex = i;
            return true;
        }
    seatIndex = -1;
    return false;
}

bool OnlinePlayerRoster::TryConfirmProfile(int32_t connectionId, std::optional<std::string_view> displayName,
                                           int& seatIndex) {
    int seat = FindConnection(connectionId);
    // Set before the check: a second profile from a confirmed connection returns false but still
    // reports its seat, and the first name stays.
    seatIndex = seat;
    if (seat < 0 || slots[seat].State != SlotState::PendingProfile) return false;
    slots[seat].State = SlotState::Confirmed;
    slots[seat].DisplayName = SanitizeDisplayName(displayName);
    return true;
}

bool OnlinePlayerRoster::ReleaseConnection(int32_t connectionId) {
    int seat = FindConnection(connectionId);
    // -1 is an unknown connection and 0 is the host; neither is cleared.
    if (seat <= 0) return false;
    ClearSlot(seat);
    return true;
}

std::vector<int32_t> OnlinePlayerRoster::ReleaseExpiredPending(float now, float timeoutSeconds) {
    std::vector<int32_t> released;
    for (int i = 1; i < capacity; ++i)
        if (slots[i].State == SlotState::PendingProfile && now - slots[i].ReservedAt > timeoutSeconds) {
            // The id is taken before ClearSlot resets it to -1. The comparison is strict: a seat
            // reserved at 5 with a timeout of 10 is kept at 15 and released after it.
            released.push_back(slots[i].ConnectionId);
            ClearSlot(i);
        }
    return released;
}

bool OnlinePlayerRoster::TryReserveBotSeat(int& seatIndex) {
    for (int i = 1; i < capacity; ++i)
        if (slots[i].State == SlotState::Empty) {
            // The name counts seats from one, so seat 1 becomes "Bot 2".
            slots[i] = {SlotState::Bot, -1, 0, "Bot " + std::to_string(i + 1)};
            seatIndex = i;
            return true;
        }
    seatIndex = -1;
    return false;
}

void OnlinePlayerRoster::ReleaseBotSeat(int seatIndex) {
    if (seatIndex > 0 && seatIndex < capacity && slots[seatIndex].State == SlotState::Bot)
        ClearSlot(seatIndex);
}

std::vector<OnlinePlayerRoster::Entry> OnlinePlayerRoster::GetEntries() const {
    std::vector<Entry> entries;
    for (int i = 0; i < capacity; ++i) {
        const Slot& s = slots[i];
        if (s.State == SlotState::Confirmed || s.State == SlotState::Bot)
            entries.push_back({i, s.ConnectionId, s.DisplayName, s.State == SlotState::Bot});
    }
    return entries;
}

std::string OnlinePlayerRoster::ToJson() const {
    // ordered_json writes the keys in the order they are inserted here; plain json would sort
    // them.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Entry& e : GetEntries()) {
        nlohmann::ordered_json item;
        item["SeatIndex"] = e.SeatIndex;
        item["ConnectionId"] = e.ConnectionId;
        item["DisplayName"] =
            e.DisplayName ? nlohmann::ordered_json(*e.DisplayName) : nlohmann::ordered_json(nullptr);
        item["IsBot"] = e.IsBot;
        list.push_back(std::move(item));
    }
    return list.dump();
}

}  // namespace qz::network
