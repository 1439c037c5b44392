// A four-seat reservation table for a shared free table: the host's seat and three seats for guests or
// bots, where a guest's reservation lapses when it is not confirmed within ten seconds.
#pragma once

#include <array>
#include <map>
#include <string>

namespace qz {

class FreeMultiSession {
public:
    static constexpr int MaxSeats = 4;
    static constexpr float ReservationTimeoutSeconds = 10.0f;

    enum class SeatState : int32_t { Empty = 0, Reserved = 1, Confirmed = 2, Bot = 3 };

    void ReserveHostSeat();
    bool HasFreeSeat() const;
    int ConfirmedCount() const;
    bool TryReserveSeat(const std::string& connectionKey, int& seatIndex);
    bool ConfirmSeat(const std::string& connectionKey, int connectionId, int& seatIndex);
    void ReleaseSeatByConnectionId(int connectionId);
    bool TryReserveBotSeat(int& seatIndex);
    void ReleaseBotSeat(int seatIndex);
    void ReleaseStaleReservations();

    SeatState Seat(int index) const { return seats[static_cast<size_t>(index)]; }
    bool IsPending(const std::string& key) const { return pendingByEndpoint.contains(key); }

private:
    static float Now();

    std::array<SeatState, MaxSeats> seats{};
    std::array<int, MaxSeats> seatConnectionId{-1, -1, -1, -1};
    std::array<float, MaxSeats> reservedAt{};
    std::map<std::string, int> pendingByEndpoint;
};

}  // namespace qz
