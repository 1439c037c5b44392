/*
 * Keeps the seats of a shared table: their state, connection and time of reservation. A joining
 * player passes through TryReserveSeat and then ConfirmSeat, which trades the pending key for a
 * connection id; ReleaseSeatByConnectionId frees the seat again. Bots take an empty seat directly.
 * Seat 0 is the host's, so the loops that hand out or free seats start at 1.
 */
#include "match/table/FreeMultiSession.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace qz {

float FreeMultiSession::Now() {
    return static_cast<float>(engine::Time::SinceStart());
}

void FreeMultiSession::ReserveHostSeat() {
    seats[0] = SeatState::Confirmed;
    seatConnectionId[0] = 0;
}

bool FreeMultiSession::HasFreeSeat() const {
    // An expired reservation still counts as taken here, until the next TryReserveSeat or
    // TryReserveBotSeat clears it.
    return std::find(seats.begin(), seats.end(), SeatState::Empty) != seats.end();
}

int FreeMultiSession::ConfirmedCount() const {
    return static_cast<int>(std::count(seats.begin(), seats.end(), SeatState::Confirmed));
}

void FreeMultiSession::ReleaseStaleReservations() {
    const float now = Now();
    for (int seat = 1; seat < MaxSeats; ++seat) {
        const auto i = static_cast<size_t>(seat);
        // A reservation exactly as old as the timeout still holds.
        if (seats[i] != SeatState::Reserved || !(now - reservedAt[i] > ReservationTimeoutSeconds)) continue;
        seats[i] = SeatState::Empty;
        for (auto it = pendingByEndpoint.begin(); it != pendingByEndpoint.end(); ++it)
            if (it->second == seat) {
                // Erasing makes the iterator invalid, so the loop has to stop here.
                pendingByEndpoint.erase(it);
                break;
            }
    }
}

bool FreeMultiSession::TryReserveSeat(const std::string& key, int& seatIndex) {
    ReleaseStaleReservations();
    // A key that asks again keeps its seat and gets a fresh timeout instead of taking a second
    // seat. The state check skips an entry whose seat is no longer reserved.
    if (auto it = pendingByEndpoint.find(key);
        it != pendingByEndpoint.end() && seats[static_cast<size_t>(it->second)] == SeatState::Reserved) {
        reservedAt[static_cast<size_t>(it->second)] = Now();
        seatIndex = it->second;
        return true;
    }
    for (int seat = 1; seat < MaxSeats; ++seat) {
        const auto i = static_cast<size_t>(seat);
        if (seats[i] != SeatState::Empty) continue;
        seats[i] = SeatState::Reserved;
        reservedAt[i] = Now();
        pendingByEndpoint[key] = seat;
        seatIndex = seat;
        return true;
    }
    seatIndex = -1;
    return false;
}

bool FreeMultiSession::ConfirmSeat(const std::string& key, int connectionId, int& seatIndex) {
    seatIndex = -1;
    auto it = pendingByEndpoint.find(key);
    if (it == pendingByEndpoint.end()) return false;
    const int seat = it->second;
    // The entry goes before the seat is checked, so a key confirms at most once per reservation.
    pendingByEndpoint.erase(it);
    if (seat < 0 || seat >= MaxSeats || seats[static_cast<size_t>(seat)] != SeatState::Reserved) return false;
    seats[static_cast<size_t>(seat)] = SeatState::Confirmed;
    seatConnectionId[static_cast<size_t>(seat)] = connectionId;
    seatIndex = seat;
    return true;
}

void FreeMultiSession::ReleaseSeatByConnectionId(int connectionId) {
    for (int seat = 1; seat < MaxSeats; ++seat) {
        const auto i = static_cast<size_t>(seat);
        if (seatConnectionId[i] != connectionId) continue;
        seats[i] = SeatState::Empty;
        // Without this reset, a second release with the same id would free the seat under its next
        // occupant.
        seatConnectionId[i] = -1;
    }
}

bool FreeMultiSession::TryReserveBotSeat(int& seatIndex) {
    ReleaseStaleReservations();
    for (int seat = 1; seat < MaxSeats; ++seat)
        if (seats[static_cast<size_t>(seat)] == SeatState::Empty) {
            // A bot seat has no key and no timeout, since stale clearing looks at reserved seats;
            // it stays until ReleaseBotSeat.
            seats[static_cast<size_t>(seat)] = SeatState::Bot;
            seatIndex = seat;
            return true;
        }
    seatIndex = -1;
    return false;
}

void FreeMultiSession::ReleaseBotSeat(int seatIndex) {
    // The state check keeps a wrong index from freeing a player's seat.
    if (seatIndex < 1 || seatIndex >= MaxSeats || seats[static_cast<size_t>(seatIndex)] != SeatState::Bot)
        return;
    seats[static_cast<size_t>(seatIndex)] = SeatState::Empty;
}

}  // namespace qz
