// A synchronised list of a networked behaviour. The server changes it; each operation travels on the
// reliable channel in order and is never merged with the next. Handlers get (operation, index, previous,
// next, asServer) for each operation, on the server at once and on every client when it arrives. Offline
// the list holds its items and notifies nobody.
#pragma once

#include <concepts>
#include <vector>

#include "engine/core/Event.h"
#include "engine/replication/NetworkBehaviour.h"

namespace qz::engine::net {

// Each value travels as one byte in a delta, so the order of the names is part of the wire format.
enum class SyncListOperation : uint8_t { Add, Insert, Set, RemoveAt, Clear };

template <typename T>
    requires Serializable<T> && std::equality_comparable<T>
class SyncList final : public SyncMember {
public:
    using Changed = Event<SyncListOperation, int, const T&, const T&, bool>;

    explicit SyncList(NetworkBehaviour* owner, uint8_t index) : SyncMember(owner, index, {}) {}

    const std::vector<T>& Items() const { return items; }
    size_t Count() const { return items.size(); }
    bool Empty() const { return items.empty(); }
    const T& operator[](size_t i) const { return items.at(i); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

    // Passes the current size as the index so that handlers learn where the item landed: 3 for a
    // list that held three.
    void Add(T item) { Apply(SyncListOperation::Add, static_cast<int>(items.size()), std::move(item)); }
    void Insert(int index, T item) { Apply(SyncListOperation::Insert, index, std::move(item)); }
    // Setting an equal item changes nothing.
    void Set(int index, T item) { Apply(SyncListOperation::Set, index, std::move(item)); }
    void RemoveAt(int index) { Apply(SyncListOperation::RemoveAt, index, T{}); }
    void Clear() { Apply(SyncListOperation::Clear, 0, T{}); }

    Changed& OnChange() { return changed; }

    // ---- Wire ----
    void WriteFull(Writer& w) const override { WriteItems(w, items); }
    // Reads into a local vector first, so a read that throws leaves both lists as they were. On
    // the host, items already is the server's own list, so only view is filled.
    void ReadFull(Reader& r, ApplyAs as) override {
        int32_t count = r.ReadCount();
        std::vector<T> next;
        for (int32_t i = 0; i < count; ++i) next.push_back(r.Read<T>());
        if (as != ApplyAs::HostClient) items = next;
        view = std::move(next);
    }
    // Reports the received list as one Add per item: [a, b] gives (Add, 0, T{}, a, false), then
    // (Add, 1, T{}, b, false). Each call holds its own copy, since view may change before the
    // queue runs.
    void NotifyInitial(Notifications& out) override {
        for (size_t i = 0; i < view.size(); ++i)
            out.push_back([this, i, next = view[i]] {
                changed.Raise(SyncListOperation::Add, static_cast<int>(i), T{}, next, false);
            });
    }
    void WriteDelta(Writer& w) override {
        w.WritePacked(pending.size());
        for (const Op& op : pending) {
            w.WriteByte(static_cast<uint8_t>(op.operation));
            w.WriteInt32(op.index);
            // ReadDelta tests the same condition; if the two differ, the reader falls out of step
            // with the bytes.
            if (op.operation != SyncListOperation::RemoveAt && op.operation != SyncListOperation::Clear)
                w.Write(op.item);
        }
    }
    void ClearPending() override { pending.clear(); }
    void ReadDelta(Reader& r, ApplyContext& context) override {
        const ApplyAs as = context.as;
        if (as == ApplyAs::Server) throw MalformedMessage("a client may not change a list");
        uint64_t count = r.ReadPacked(5);
        // Every change takes more than one byte, so a count above what remains cannot fit and is
        // refused before the loop.
        if (count > r.Remaining()) throw MalformedMessage("list change count out of range");
        for (uint64_t n = 0; n < count; ++n) {
            auto operation = static_cast<SyncListOperation>(r.ReadByte());
            int index = r.ReadInt32();
            T item{};
            if (operation != SyncListOperation::RemoveAt && operation != SyncListOperation::Clear)
                item = r.Read<T>();
            T previous{};
            // Replayed on view, not items: on the host items may already be ahead, and an index is
            // right only against the list as it stood at that change.
            if (!ApplyTo(view, operation, index, item, previous))
                throw MalformedMessage("list change does not fit the list");
            if (as != ApplyAs::HostClient) items = view;
            context.notify.push_back(
                [this, operation, index, previous = std::move(previous), item = std::move(item)] {
                    changed.Raise(operation, index, previous, item, false);
                });
        }
    }

private:
    struct Op {
        SyncListOperation operation;
        int index;
        T item;
    };

    static void WriteItems(Writer& w, const std::vector<T>& list) {
        w.WriteInt32(static_cast<int32_t>(list.size()));
        for (const T& item : list) w.Write(item);
    }

    // Carries out one operation for the server on items and for a client on view, so both end
    // alike. With three items Insert takes 0 to 3, Set and RemoveAt 0 to 2. Only Set and RemoveAt
    // fill previous. False means the list is unchanged.
    static bool ApplyTo(std::vector<T>& list, SyncListOperation operation, int index, const T& item,
                        T& previous) {
        const int size = static_cast<int>(list.size());
        switch (operation) {
            case SyncListOperation::Add: list.push_back(item); return true;
            case SyncListOperation::Insert:
                if (index < 0 || index > size) return false;
                list.insert(list.begin() + index, item);
                return true;
            case SyncListOperation::Set:
                if (index < 0 || index >= size) return false;
                previous = std::exchange(list[index], item);
                return true;
            case SyncListOperation::RemoveAt:
                if (index < 0 || index >= size) return false;
                previous = list[index];
                list.erase(list.begin() + index);
                return true;
            case SyncListOperation::Clear: list.clear(); return true;
        }
        // An operation byte outside the enum ends here, and ReadDelta then rejects the message.
        return false;
    }

    // Checks the index before touching anything, so a throw leaves list and queue alone. The
    // operation is queued before handlers run, so a handler that changes the list again has its
    // operation sent after this one.
    void Apply(SyncListOperation operation, int index, T item) {
        if (!CheckWritable()) return;
        const int size = static_cast<int>(items.size());
        if ((operation == SyncListOperation::Insert && (index < 0 || index > size)) ||
            ((operation == SyncListOperation::Set || operation == SyncListOperation::RemoveAt) &&
             (index < 0 || index >= size)))
            throw std::out_of_range("synchronised list index out of range");
        if (operation == SyncListOperation::Set && items[index] == item) return;
        T previous{};
        ApplyTo(items, operation, index, item, previous);
        if (!ServerSide()) return;
        pending.push_back({operation, index, item});
        MarkDirty();
        changed.Raise(operation, index, previous, item, true);
    }

    // The accessors read items; view is what this end has received as a client. On the host view
    // trails items until deltas arrive, which gives client handlers the right previous value.
    std::vector<T> items, view;
    std::vector<Op> pending;
    Changed changed;
};

}  // namespace qz::engine::net
