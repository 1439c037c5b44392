/*
 * Keeps players, balances, inventories, boards and the world counter in one SQLite file, and
 * mirrors the ranked boards in memory so that positions need no sorting in SQL. Store methods work
 * under an Impl::Guard, which locks the store and closes leftover reads on leaving. Changes that
 * span several statements run in an immediate transaction, which an early return or an exception
 * rolls back. Boards with a period are turned over before that transaction starts, because turning
 * over opens one of its own. The indexes and the sequence counter change after the commit, so a
 * failed write leaves them as they were.
 */
#include "server/Store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "server/Crypto.h"
#include "server/RankIndex.h"

namespace qz::server {
namespace {

constexpr int64_t MaxInt32 = std::numeric_limits<int32_t>::max();

// This is schema version 1. The constructor adds later columns by migration, so a column written
// here as well would make its ALTER TABLE fail on a new file. The primary key of scores gives a
// player one row per board and is the conflict target in WriteScore; seq orders equal values by
// arrival. The balance check repeats the range that Saturate enforces.
const char* const Schema = R"sql(
CREATE TABLE players(
    id INTEGER PRIMARY KEY,
    public_id TEXT NOT NULL UNIQUE,
    device_hash TEXT NOT NULL UNIQUE,
    display_name TEXT NOT NULL DEFAULT '',
    balance INTEGER NOT NULL DEFAULT 0 CHECK(balance >= 0 AND balance <= 2147483647),
    flags INTEGER NOT NULL DEFAULT 0,
    inventory TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE TABLE scores(
    board TEXT NOT NULL,
    player INTEGER NOT NULL REFERENCES players(id),
    value INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY(board, player)) WITHOUT ROWID;
CREATE INDEX scores_by_player ON scores(player);
CREATE TABLE periods(board TEXT PRIMARY KEY, period INTEGER NOT NULL);
CREATE TABLE world_meat(shard INTEGER PRIMARY KEY, value INTEGER NOT NULL);
)sql";

// Callers add in 64 bits and narrow here: 2147483600 + 100 becomes 2147483647, and -5 becomes 0.
int32_t Saturate(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, 0, MaxInt32));
}

// A window of at most `limit` rows of a board of `size` rows that holds position `pos` among its
// first ten (or its first `limit`, when that is smaller).
int64_t WindowStart(int64_t pos, int64_t size, int limit) {
    // With limit 20, position 50 of 100 gives min(41, 80) = 41, and earliest is 41 too, so the
    // player is the tenth row. At position 98 the end of the board would pull start back to 80 and
    // make the player the nineteenth row; earliest, 89, wins and the window holds only 11 rows.
    // Position 3 gives a negative start, which becomes 0.
    int64_t start = std::min(pos - (limit - 1) / 2, size - limit);
    int64_t earliest = pos - std::min(limit, 10) + 1;
    return std::max<int64_t>({0, start, earliest});
}

}  // namespace

// The state behind Store. The helpers below take no lock themselves: once construction is over
// they rely on the calling Store method to hold a Guard.
struct Store::Impl {
    // Declared before the statement cache so that it is destroyed after it: members go in reverse
    // order, and cached statements are finalized while the connection is still open.
    SQLite::Database db;
    WallClock clock;
    Economy economy;
    std::mutex mutex;
    // Keyed by SQL text. The statements sit behind pointers, so a reference returned by Query
    // stays valid when the map grows.
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements;
    std::unordered_map<std::string, RankIndex> indexes;  // the boards that players fill
    std::unordered_map<std::string, int64_t> periods;    // period key of each daily and monthly board
    // Starts above each seq that Load reads. A write that changes a board uses it and advances it
    // after the commit, so the earlier of two equal scores has the smaller number.
    int64_t nextSeq = 1;

    Impl(const std::filesystem::path& file, WallClock clock, Economy economy)
        : db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE),
          clock(std::move(clock)),
          economy(economy) {
        // Lets later statements wait up to five seconds for a lock held by another connection
        // before they fail.
        db.setBusyTimeout(5000);
        db.exec("PRAGMA journal_mode=WAL");
        // With the write-ahead log a commit survives the process being killed; only a power cut may
        // lose the last commits.
        db.exec("PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection and ignores it inside a transaction, so it is
        // set on each open and ahead of the migrations.
        db.exec("PRAGMA foreign_keys=ON");
        // Board reads look players up by row all over the table: read it through a mapping of the file
        // (up to 1 GiB) rather than a copy of each page, so that a large table costs a lookup what a
        // small one does.
        db.exec("PRAGMA mmap_size=1073741824");
        int version = db.execAndGet("PRAGMA user_version").getInt();
        if (version > SchemaVersion) {
            throw std::runtime_error(
                fmt::format("{} was written by a newer version of the service (schema {}, this one knows {})",
                            file.string(), version, SchemaVersion));
        }
        // A new file reads as version 0 and passes through both steps; a file at version 1 enters
        // at the second. The version number is written in the same transaction as the tables, so
        // an interrupted step leaves the old number and runs again on the next open.
        if (version == 0) {
            SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
            db.exec(Schema);
            // AddWorldMeat only updates rows and throws when it finds none, so the shards have to
            // exist from the start.
            for (int shard = 0; shard < WorldShards; ++shard) {
                db.exec(fmt::format("INSERT INTO world_meat(shard, value) VALUES({}, 0)", shard));
            }
            db.exec("PRAGMA user_version=1");
            tx.commit();
            version = 1;
        }
        if (version == 1) {
            // The online side's identity: a device registered with it, and a user made for that device.
            SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
            // The default gives existing players 0 in both columns, which OnlineLogin reports as
            // no device. SQLite also demands a non-null default when it adds a NOT NULL column.
            db.exec("ALTER TABLE players ADD COLUMN online_device INTEGER NOT NULL DEFAULT 0");
            db.exec("ALTER TABLE players ADD COLUMN online_user INTEGER NOT NULL DEFAULT 0");
            db.exec("PRAGMA user_version=2");
            tx.commit();
        }
        Load();
    }

    // Returns the cached statement for this text, not yet stepped, with the arguments bound to its
    // placeholders from left to right. A second call with the same text resets that same
    // statement, so copy the column values out first.
    template <typename... Args>
    SQLite::Statement& Query(const char* sql, const Args&... args) {
        auto& statement = statements[sql];
        if (!statement) statement = std::make_unique<SQLite::Statement>(db, sql);
        statement->reset();
        statement->clearBindings();
        int index = 1;
        (Bind(*statement, index++, args), ...);
        return *statement;
    }
    template <typename... Args>
    void Execute(const char* sql, const Args&... args) {
        Query(sql, args...).exec();
    }

    static void Bind(SQLite::Statement& s, int i, int64_t v) { s.bind(i, v); }
    static void Bind(SQLite::Statement& s, int i, int32_t v) { s.bind(i, v); }
    // The temporary string ends with this call, which is enough because bind makes SQLite copy the
    // text.
    static void Bind(SQLite::Statement& s, int i, std::string_view v) { s.bind(i, std::string(v)); }
    static void Bind(SQLite::Statement& s, int i, const std::string& v) { s.bind(i, v); }

    // Holds the store for one call, and on leaving finishes every read still open, so that no cached
    // statement keeps a snapshot of the file.
    struct Guard {
        Impl& impl;
        std::unique_lock<std::mutex> lock;
        explicit Guard(Impl& impl) : impl(impl), lock(impl.mutex) {}
        // The lock is still held here, since members are destroyed after this body. tryReset
        // reports failure through its return value, so nothing is thrown out of the destructor.
        ~Guard() {
            for (auto& [sql, statement] : impl.statements) statement->tryReset();
        }
    };

    // Finishes the reads still open on cached statements, then commits.
    void Commit(SQLite::Transaction& tx) {
        for (auto& [sql, statement] : statements) statement->tryReset();
        tx.commit();
    }

    // Rebuilds the in-memory state from the file. A ranked board gets an index even when it has no
    // rows. Rows of other boards enter no index, but their seq still counts towards nextSeq. Rows
    // of a past period are loaded as well; the next TurnOver of that board clears them.
    void Load() {
        for (const BoardInfo& board : RankedBoards()) indexes[board.name];
        SQLite::Statement rows(db, "SELECT board, player, value, seq FROM scores");
        while (rows.executeStep()) {
            std::string board = rows.getColumn(0).getString();
            RankIndex::Entry entry{rows.getColumn(1).getInt64(), rows.getColumn(2).getInt(),
                                   rows.getColumn(3).getInt64()};
            nextSeq = std::max(nextSeq, entry.seq + 1);
            auto index = indexes.find(board);
            if (index != indexes.end()) index->second.Set(entry);
        }
        SQLite::Statement stored(db, "SELECT board, period FROM periods");
        while (stored.executeStep())
            periods[stored.getColumn(0).getString()] = stored.getColumn(1).getInt64();
    }

    // Empties a daily or monthly board whose period has passed.
    void TurnOver(const BoardInfo& board) {
        if (board.period == BoardPeriod::AllTime) return;
        int64_t now = PeriodKey(board.period, clock());
        auto found = periods.find(board.name);
        // A board with no stored period goes on as well, so its first use records the current one.
        if (found != periods.end() && found->second == now) return;
        SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
        Execute("DELETE FROM scores WHERE board = ?", board.name);
        Execute(
            "INSERT INTO periods(board, period) VALUES(?, ?) "
            "ON CONFLICT(board) DO UPDATE SET period = excluded.period",
            board.name, now);
        Commit(tx);
        // Memory follows the commit: if the transaction fails, the old period still stands here
        // and the next call tries again.
        periods[board.name] = now;
        indexes[board.name].Clear();
    }

    // Turns over the boards that share a base, so that a write filling several of them does not
    // build on entries of a past period. Call it before opening a transaction, because TurnOver
    // begins its own and SQLite does not nest them.
    void TurnOverAll(std::string_view base) {
        for (const BoardInfo& board : RankedBoards()) {
            if (board.base == base) TurnOver(board);
        }
    }

    // An unknown player yields two empty strings rather than an error, and DisplayName and Around
    // pass them on.
    std::pair<std::string, std::string> Identity(int64_t player) {
        auto& q = Query("SELECT public_id, display_name FROM players WHERE id = ?", player);
        if (!q.executeStep()) return {};
        return {q.getColumn(0).getString(), q.getColumn(1).getString()};
    }

    std::optional<int64_t> PlayerByPublicId(std::string_view publicId) {
        auto& q = Query("SELECT id FROM players WHERE public_id = ?", publicId);
        if (!q.executeStep()) return std::nullopt;
        return q.getColumn(0).getInt64();
    }

    // Throws for an unknown player, where Identity returns blanks, so AddGem and SubGem stop
    // before they write anything.
    int32_t Balance(int64_t player) {
        auto& q = Query("SELECT balance FROM players WHERE id = ?", player);
        if (!q.executeStep()) throw std::runtime_error("no such player");
        return q.getColumn(0).getInt();
    }

    void SetBalance(int64_t player, int32_t balance) {
        Execute("UPDATE players SET balance = ? WHERE id = ?", balance, player);
    }

    // Inserts or replaces the player's one row on the board, seq included. It overwrites whatever
    // is there, so keeping the better score is up to the caller, as is updating the index after
    // the commit.
    void WriteScore(const std::string& board, const RankIndex::Entry& entry) {
        Execute(
            "INSERT INTO scores(board, player, value, seq) VALUES(?, ?, ?, ?) "
            "ON CONFLICT(board, player) DO UPDATE SET value = excluded.value, seq = excluded.seq",
            board, entry.player, entry.value, entry.seq);
    }

    // The rows of ranked entries from `start` on, with their players' ids and names read in one query.
    std::vector<BoardRow> Rows(int64_t start, const std::vector<RankIndex::Entry>& entries) {
        std::vector<BoardRow> rows;
        if (entries.empty()) return rows;
        // One placeholder for each entry: three entries give IN (?,?,?). The text depends only on
        // the number of entries, so pages of equal length share one cached statement.
        std::string sql = "SELECT id, public_id, display_name FROM players WHERE id IN (?";
        for (size_t i = 1; i < entries.size(); ++i) sql += ",?";
        sql += ")";
        auto& statement = statements[sql];
        if (!statement) statement = std::make_unique<SQLite::Statement>(db, sql);
        statement->reset();
        for (size_t i = 0; i < entries.size(); ++i) statement->bind(int(i) + 1, entries[i].player);
        std::unordered_map<int64_t, std::pair<std::string, std::string>> identities;
        while (statement->executeStep()) {
            identities[statement->getColumn(0).getInt64()] = {statement->getColumn(1).getString(),
                                                              statement->getColumn(2).getString()};
        }
        // IN promises no order, so the entries drive the output and the map only supplies the
        // names. Positions count on from start: with start 40 the first row is 40 and the third is
        // 42.
        for (const RankIndex::Entry& entry : entries) {
            auto& [publicId, name] = identities[entry.player];
            rows.push_back({start + int64_t(rows.size()), publicId, name, entry.value});
        }
        return rows;
    }

    // The rows of the boards that are small enough to read whole: supporters and the world counter.
    // Each row carries its player's row id, or -1 for a shard of the world counter.
    std::vector<std::pair<int64_t, BoardRow>> SmallBoard(const BoardInfo& board) {
        std::vector<std::pair<int64_t, BoardRow>> rows;
        if (board.kind == BoardKind::World) {
            auto& q = Query("SELECT shard, value FROM world_meat ORDER BY value DESC, shard ASC");
            while (q.executeStep()) {
                int64_t position = int64_t(rows.size());
                rows.push_back({-1,
                                {position, fmt::format("world-{}", q.getColumn(0).getInt()), "",
                                 Saturate(q.getColumn(1).getInt64())}});
            }
            return rows;
        }
        // Higher values come first and equal ones follow seq, so the member who was set earlier
        // stays ahead.
        auto& q = Query(
            "SELECT s.player, p.public_id, p.display_name, s.value FROM scores s JOIN players p ON p.id = "
            "s.player WHERE s.board = ? ORDER BY s.value DESC, s.seq ASC",
            board.name);
        while (q.executeStep()) {
            int64_t position = int64_t(rows.size());
            rows.push_back({q.getColumn(0).getInt64(),
                            {position, q.getColumn(1).getString(), q.getColumn(2).getString(),
                             q.getColumn(3).getInt()}});
        }
        return rows;
    }
};

Store::Store(const std::filesystem::path& file, WallClock clock, Economy economy)
    : impl(std::make_unique<Impl>(file, std::move(clock), economy)) {}

Store::~Store() = default;

// Finds the account of a device or creates it; the last field of the result is true for a new one.
// The table holds the hash of the device id, not the id itself. Lookup and insert happen under one
// Guard, so two logins of a new device through this store cannot both insert.
Account Store::Login(std::string_view deviceId) {
    Impl::Guard guard(*impl);
    std::string hash = Sha256Hex(deviceId);
    auto& found = impl->Query("SELECT id, public_id FROM players WHERE device_hash = ?", hash);
    if (found.executeStep()) return {found.getColumn(0).getInt64(), found.getColumn(1).getString(), false};

    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    // The UNIQUE constraint on public_id is what rejects a repeated value: the insert would throw
    // and the transaction would roll back.
    std::string publicId = RandomHex(8);
    std::transform(publicId.begin(), publicId.end(), publicId.begin(), ::toupper);
    int64_t now = std::chrono::duration_cast<std::chrono::seconds>(impl->clock().time_since_epoch()).count();
    impl->Execute("INSERT INTO players(public_id, device_hash, inventory, created_at) VALUES(?, ?, ?, ?)",
                  publicId, hash, InventoryJson(Inventory::Fresh(impl->economy.slotCount)), now);
    // This is the id of the insert above, because the Guard keeps other calls off the connection
    // in between.
    int64_t id = impl->db.getLastInsertRowid();
    impl->Commit(tx);
    return {id, publicId, true};
}

// Returns false for an unknown player as well as for a different device. The table holds a hash,
// so the given id is hashed before the comparison.
bool Store::DeviceMatches(int64_t player, std::string_view deviceId) {
    Impl::Guard guard(*impl);
    auto& q = impl->Query("SELECT device_hash FROM players WHERE id = ?", player);
    return q.executeStep() && ConstantTimeEqual(q.getColumn(0).getString(), Sha256Hex(deviceId));
}

void Store::SetDisplayName(int64_t player, std::string_view name) {
    Impl::Guard guard(*impl);
    impl->Execute("UPDATE players SET display_name = ? WHERE id = ?", name, player);
}

std::string Store::DisplayName(int64_t player) {
    Impl::Guard guard(*impl);
    return impl->Identity(player).second;
}

// Best and Total boards are answered from their index after a possible turnover, so this read can
// write to the database. Other boards are read whole and cut down here: start 10 and limit 5 keep
// positions 10 to 14.
std::vector<BoardRow> Store::Top(const BoardInfo& board, int64_t start, int limit) {
    Impl::Guard guard(*impl);
    std::vector<BoardRow> rows;
    if (board.kind == BoardKind::Best || board.kind == BoardKind::Total) {
        impl->TurnOver(board);
        return impl->Rows(start, impl->indexes[board.name].Range(size_t(start), size_t(limit)));
    }
    for (auto& [player, row] : impl->SmallBoard(board)) {
        if (row.position >= start && int64_t(rows.size()) < limit) rows.push_back(std::move(row));
    }
    return rows;
}

// A player who is not on the board is shown as standing just after the last row with value 0. That
// row exists only in the answer; nothing is stored for it.
std::vector<BoardRow> Store::Around(const BoardInfo& board, int64_t player, int limit) {
    Impl::Guard guard(*impl);
    std::vector<BoardRow> rows;
    auto caller = [&](int64_t position) {
        auto [publicId, name] = impl->Identity(player);
        return BoardRow{position, std::move(publicId), std::move(name), 0};
    };
    if (board.kind == BoardKind::Best || board.kind == BoardKind::Total) {
        impl->TurnOver(board);
        const RankIndex& index = impl->indexes[board.name];
        int64_t size = int64_t(index.Size());
        std::optional<size_t> found = index.PositionOf(player);
        int64_t pos = found ? int64_t(*found) : size;
        // An absent player counts as one more row. With 100 entries and limit 20, WindowStart(100,
        // 101, 20) gives 91: entries 91 to 99 fill nine rows and the caller becomes the tenth, at
        // position 100.
        int64_t start = WindowStart(pos, found ? size : size + 1, limit);
        rows = impl->Rows(start, index.Range(size_t(start), size_t(limit)));
        if (!found && int64_t(rows.size()) < limit) rows.push_back(caller(size));
        return rows;
    }
    auto all = impl->SmallBoard(board);
    int64_t size = int64_t(all.size());
    // Rows of the world counter carry -1 instead of a player, so there the caller is treated as
    // absent and placed after the shards.
    auto mine = std::find_if(all.begin(), all.end(), [&](const auto& row) { return row.first == player; });
    bool found = mine != all.end();
    int64_t pos = found ? mine->second.position : size;
    int64_t start = WindowStart(pos, found ? size : size + 1, limit);
    for (int64_t i = start; i < size && int64_t(rows.size()) < limit; ++i)
        rows.push_back(all[size_t(i)].second);
    if (!found && int64_t(rows.size()) < limit) rows.push_back(caller(size));
    return rows;
}

// Passes on the inventory text as stored, without parsing it, and throws when the player has no
// row.
PlayerData Store::CheckIn(int64_t player) {
    Impl::Guard guard(*impl);
    auto& q = impl->Query("SELECT balance, flags, inventory FROM players WHERE id = ?", player);
    if (!q.executeStep()) throw std::runtime_error("no such player");
    return {q.getColumn(0).getInt(), q.getColumn(1).getInt(), q.getColumn(2).getString()};
}

// Credits the balance and the meat point boards in one transaction. An amount outside 0 to
// 2147483647 gives nullopt. A balance that would pass the maximum stops there, and the result
// reports what was really added: 2147483600 plus 100 returns 2147483647 and a change of 47.
std::optional<BalanceChange> Store::AddGem(int64_t player, int64_t value) {
    if (value < 0 || value > MaxInt32) return std::nullopt;
    Impl::Guard guard(*impl);
    impl->TurnOverAll(MeatPointBoard);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    int32_t before = impl->Balance(player);
    int32_t after = Saturate(int64_t(before) + value);
    impl->SetBalance(player, after);
    std::vector<std::pair<std::string, RankIndex::Entry>> changed;
    // Adding 0 succeeds but touches no board, so it neither creates a score of 0 nor gives the
    // player a later place among equals.
    if (value > 0) {
        int64_t seq = impl->nextSeq;
        for (const BoardInfo& board : RankedBoards()) {
            if (board.base != MeatPointBoard) continue;
            std::optional<RankIndex::Entry> old = impl->indexes[board.name].Find(player);
            // The board total is separate from the balance and grows by the full value even when
            // the balance was capped. The boards share one seq because they record the same event.
            RankIndex::Entry entry{player, Saturate((old ? old->value : 0) + value), seq};
            impl->WriteScore(board.name, entry);
            changed.emplace_back(board.name, entry);
        }
    }
    impl->Commit(tx);
    if (!changed.empty()) ++impl->nextSeq;
    for (auto& [board, entry] : changed) impl->indexes[board].Set(entry);
    return BalanceChange{after, after - before};
}

// Takes the whole amount or nothing. From a balance of 100, taking 30 returns 70 and a change of
// -30, while 101 returns nullopt and the transaction rolls back. The boards are left alone, so
// spending does not lower a total.
std::optional<BalanceChange> Store::SubGem(int64_t player, int64_t value) {
    if (value < 0 || value > MaxInt32) return std::nullopt;
    Impl::Guard guard(*impl);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    int32_t before = impl->Balance(player);
    if (value > before) return std::nullopt;
    int32_t after = before - int32_t(value);
    impl->SetBalance(player, after);
    impl->Commit(tx);
    return BalanceChange{after, after - before};
}

// Adds mode flags to those the player holds and returns the balance left. A negative value, a bit
// outside knownModeFlags or a price above the balance gives nullopt with nothing written; flags
// are never removed here.
std::optional<int32_t> Store::UnlockMode(int64_t player, int32_t flags) {
    if (flags < 0 || (flags & ~impl->economy.knownModeFlags) != 0) return std::nullopt;
    Impl::Guard guard(*impl);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    auto& q = impl->Query("SELECT balance, flags FROM players WHERE id = ?", player);
    if (!q.executeStep()) throw std::runtime_error("no such player");
    int32_t balance = q.getColumn(0).getInt();
    int32_t held = q.getColumn(1).getInt();
    // Only new bits are paid for: with 2 held and 6 requested, added is 4, a single bit, so one
    // modeUnlockPrice is charged. A repeated request adds no bits, costs nothing and still
    // succeeds.
    int32_t added = flags & ~held;
    int64_t price = int64_t(std::popcount(uint32_t(added))) * impl->economy.modeUnlockPrice;
    if (price > balance) return std::nullopt;
    impl->Execute("UPDATE players SET balance = ?, flags = ? WHERE id = ?", int32_t(balance - price),
                  int32_t(held | added), player);
    impl->Commit(tx);
    return int32_t(balance - price);
}

// Replaces the stored inventory with the uploaded one if the difference between them is allowed.
// Shape and ownership are checked first, from the upload alone and without the lock; the
// comparison with the stored inventory runs under the Guard. With buy false only the contents of
// open slots may change; with buy true there must be exactly one purchase. A refusal sets reason,
// returns nullopt and writes nothing.
std::optional<int32_t> Store::UpdateInventory(int64_t player, const Inventory& inventory, bool buy,
                                              std::string& reason) {
    const Economy& economy = impl->economy;
    if (inventory.counts.size() > size_t(economy.itemCount)) {
        reason = fmt::format("more than {} item counts", economy.itemCount);
        return std::nullopt;
    }
    if (inventory.slots.size() != size_t(economy.slotCount)) {
        reason = fmt::format("not {} display slots", economy.slotCount);
        return std::nullopt;
    }
    if (std::any_of(inventory.counts.begin(), inventory.counts.end(), [](int32_t c) { return c < 0; })) {
        reason = "a negative item count";
        return std::nullopt;
    }
    for (int32_t slot : inventory.slots) {
        // Locked and Empty are markers rather than item ids, so they skip the ownership test. That
        // test uses the uploaded counts, so an item drawn in this same upload may be shown at
        // once.
        if (slot == Inventory::Locked || slot == Inventory::Empty) continue;
        if (slot < 0 || slot >= economy.itemCount || inventory.Count(slot) <= 0) {
            reason = fmt::format("a display slot shows item {}, which is not owned", slot);
            return std::nullopt;
        }
    }

    Impl::Guard guard(*impl);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    auto& q = impl->Query("SELECT balance, inventory FROM players WHERE id = ?", player);
    if (!q.executeStep()) throw std::runtime_error("no such player");
    int32_t balance = q.getColumn(0).getInt();
    std::string error;
    std::optional<Inventory> stored = ParseInventory(q.getColumn(1).getString(), error);
    // An unreadable stored inventory is not a fault of the upload, so it throws instead of setting
    // reason.
    if (!stored) throw std::runtime_error("a stored inventory is unreadable: " + error);

    // What this upload buys: a draw raises one count by one, and opening a locked display slot is paid
    // for here, in the same transaction that opens it. Nothing else may change a count or a lock.
    int purchases = 0;
    int64_t price = 0;
    for (int32_t id = 0; id < economy.itemCount; ++id) {
        // A stored 2 and an uploaded 3 give 1, which is one draw. An uploaded 4 gives 2 and is
        // refused, as is a decrease.
        int64_t diff = int64_t(inventory.Count(id)) - stored->Count(id);
        if (diff == 0) continue;
        if (!buy || diff != 1) {
            reason = buy ? "a draw adds exactly one item" : "only a draw changes item counts";
            return std::nullopt;
        }
        ++purchases;
        price += economy.drawPrice;
    }
    for (size_t slot = 0; slot < inventory.slots.size(); ++slot) {
        // A slot beyond the end of the stored list counts as locked, so a larger slotCount gives
        // existing players new slots to buy rather than open ones.
        bool wasLocked = slot >= stored->slots.size() || stored->slots[slot] == Inventory::Locked;
        bool isLocked = inventory.slots[slot] == Inventory::Locked;
        if (wasLocked == isLocked) continue;
        if (isLocked) {
            reason = fmt::format("display slot {} is open and cannot be locked again", slot);
            return std::nullopt;
        }
        if (!buy) {
            reason = fmt::format("display slot {} is locked: opening it is a purchase", slot);
            return std::nullopt;
        }
        // A purchase takes a slot from Locked to Empty. Putting an item in it needs a later
        // upload, which by itself is not a purchase.
        if (inventory.slots[slot] != Inventory::Empty) {
            reason = fmt::format("display slot {} opens empty", slot);
            return std::nullopt;
        }
        ++purchases;
        price += economy.SlotPrice(int(slot));
    }
    // Purchases are counted over both loops, so a draw combined with a slot is refused, and so is
    // a buy that changes nothing.
    if (buy && purchases != 1) {
        reason = "a purchase is one draw or one display slot";
        return std::nullopt;
    }
    if (price > balance) {
        reason = "the balance does not cover the purchase";
        return std::nullopt;
    }
    balance -= int32_t(price);
    impl->Execute("UPDATE players SET balance = ?, inventory = ? WHERE id = ?", balance,
                  InventoryJson(inventory), player);
    impl->Commit(tx);
    return balance;
}

// Clears the account but keeps its row, public id and device hash, so a later login from the
// device finds the same account with a fresh inventory. The scores are deleted on all boards,
// member lists included, and the indexes follow after the commit.
void Store::DeletePlayer(int64_t player) {
    Impl::Guard guard(*impl);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    impl->Execute("DELETE FROM scores WHERE player = ?", player);
    impl->Execute("UPDATE players SET display_name = '', balance = 0, flags = 0, inventory = ? WHERE id = ?",
                  InventoryJson(Inventory::Fresh(impl->economy.slotCount)), player);
    impl->Commit(tx);
    for (auto& [name, index] : impl->indexes) index.Erase(player);
}

// Takes the all-time name of a Best board and fills the other ranked boards with the same base
// from it; another kind of name gives false. The result is true even when no board improved, so it
// tells that the board was accepted, not that a record was set.
bool Store::UpdateRanking(int64_t player, std::string_view board, int32_t score) {
    auto info = FindBoard(board);
    if (!info || info->kind != BoardKind::Best || info->period != BoardPeriod::AllTime) return false;
    Impl::Guard guard(*impl);
    impl->TurnOverAll(info->base);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    std::vector<std::pair<std::string, RankIndex::Entry>> changed;
    int64_t seq = impl->nextSeq;
    for (const BoardInfo& period : RankedBoards()) {
        if (period.base != info->base) continue;
        std::optional<RankIndex::Entry> old = impl->indexes[period.name].Find(player);
        // Each board is judged on its own: with 900 on one and 300 on another, a score of 500
        // changes only the second. An equal score is skipped too, so the player keeps the earlier
        // seq and the place that goes with it.
        if (old && old->value >= score) continue;
        RankIndex::Entry entry{player, score, seq};
        impl->WriteScore(period.name, entry);
        changed.emplace_back(period.name, entry);
    }
    impl->Commit(tx);
    if (!changed.empty()) ++impl->nextSeq;
    for (auto& [name, entry] : changed) impl->indexes[name].Set(entry);
    return true;
}

// The read and the update share one immediate transaction, so another connection cannot change the
// chosen shard in between. The sum is made in 64 bits and capped by Saturate.
void Store::AddWorldMeat(int32_t count) {
    Impl::Guard guard(*impl);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    // The smallest shard takes the count, so the eight rows fill evenly and each stays an int32.
    auto& q = impl->Query("SELECT shard, value FROM world_meat ORDER BY value ASC, shard ASC LIMIT 1");
    if (!q.executeStep()) throw std::runtime_error("the world counter has no rows");
    int shard = q.getColumn(0).getInt();
    int64_t value = q.getColumn(1).getInt64();
    impl->Execute("UPDATE world_meat SET value = ? WHERE shard = ?", int64_t(Saturate(value + count)),
                  int32_t(shard));
    impl->Commit(tx);
}

// Adds or updates a row on a Members board; another kind of board or an unknown public id gives
// false. SmallBoard reads these rows from the table each time, so there is no index to update.
// Setting a member again takes a new seq, which moves them behind others of equal value.
bool Store::SetMember(const BoardInfo& board, std::string_view playerId, int32_t value) {
    if (board.kind != BoardKind::Members) return false;
    Impl::Guard guard(*impl);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    std::optional<int64_t> player = impl->PlayerByPublicId(playerId);
    if (!player) return false;
    auto& q = impl->Query("SELECT coalesce(max(seq), 0) + 1 FROM scores");
    q.executeStep();
    // The highest stored seq is consulted as well as the counter: with nextSeq at 12 and 14
    // stored, max(12, 15) gives 15 and the counter goes on from 16.
    int64_t seq = std::max(impl->nextSeq, q.getColumn(0).getInt64());
    impl->WriteScore(board.name, {*player, value, seq});
    impl->Commit(tx);
    impl->nextSeq = seq + 1;
    return true;
}

// Returns true only when a row was deleted, so removing a player who is not on the board gives
// false. A single DELETE is atomic by itself and needs no explicit transaction.
bool Store::RemoveMember(const BoardInfo& board, std::string_view playerId) {
    if (board.kind != BoardKind::Members) return false;
    Impl::Guard guard(*impl);
    std::optional<int64_t> player = impl->PlayerByPublicId(playerId);
    if (!player) return false;
    impl->Execute("DELETE FROM scores WHERE board = ? AND player = ?", board.name, *player);
    return impl->db.getChanges() > 0;
}

// Looks up without creating anything. A missing row or online_device 0 gives NoDevice with player
// 0, even when the device already has an ordinary account. A registered device without a user
// gives NoUser together with its real ids, and both flags set give Ready.
OnlineIdentity Store::OnlineLogin(std::string_view deviceId) {
    Impl::Guard guard(*impl);
    auto& q =
        impl->Query("SELECT id, public_id, online_device, online_user FROM players WHERE device_hash = ?",
                    Sha256Hex(deviceId));
    if (!q.executeStep() || q.getColumn(2).getInt() == 0) return {OnlineIdentity::State::NoDevice, 0, {}};
    OnlineIdentity identity{OnlineIdentity::State::Ready, q.getColumn(0).getInt64(),
                            q.getColumn(1).getString()};
    if (q.getColumn(3).getInt() == 0) identity.state = OnlineIdentity::State::NoUser;
    return identity;
}

bool Store::CreateOnlineDevice(std::string_view deviceId) {
    // Login comes before the Guard because it takes one itself, and locking the same std::mutex
    // twice on one thread would not work. It also creates the account if the device has none.
    Account account = Login(deviceId);
    Impl::Guard guard(*impl);
    SQLite::Transaction tx(impl->db, SQLite::TransactionBehavior::IMMEDIATE);
    // The condition on online_device lets the change count tell a first registration from a
    // repeat: one row the first time, none after that.
    impl->Execute("UPDATE players SET online_device = 1 WHERE id = ? AND online_device = 0", account.id);
    bool created = impl->db.getChanges() > 0;
    impl->Commit(tx);
    return created;
}

// For a player whose device is not registered this changes nothing and raises no error, so
// online_user is not set ahead of online_device.
void Store::CreateOnlineUser(int64_t player) {
    Impl::Guard guard(*impl);
    impl->Execute("UPDATE players SET online_user = 1 WHERE id = ? AND online_device = 1", player);
}

}  // namespace qz::server
