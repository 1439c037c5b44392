// One synchronised value of a networked behaviour. The server writes it; every observer gets the change
// on the member's channel, no more often than its send interval. Handlers get (previous, next, asServer):
// the server's own call at the write, and each client's (the host's own client too) when the change
// arrives. Writing an equal value notifies nobody; offline, writes only store the value.
#pragma once

#include <concepts>
#include <utility>

#include "engine/core/Event.h"
#include "engine/replication/NetworkBehaviour.h"

namespace qz::engine::net {

template <typename T>
    requires Serializable<T> && std::equality_comparable<T>
class SyncVar final : public SyncMember {
public:
    using Changed = Event<const T&, const T&, bool>;

    SyncVar(NetworkBehaviour* owner, uint8_t index, T initial = T{}, SyncSettings settings = {})
        : SyncMember(owner, index, settings), initial(initial), value(initial), view(std::move(initial)) {}

    const T& Get() const { return value; }
    const T& operator*() const { return value; }
    const T* operator->() const { return &value; }

    // Answers whether the value changed.
    bool Set(T next) {
        if (!CheckWritable() || next == value) return false;
        if (!ServerSide()) {
            value = std::move(next);
            return true;
        }
        BeforeChange();
        T previous = std::exchange(value, std::move(next));
        MarkDirty();
        changed.Raise(previous, value, true);
        return true;
    }

    Changed& OnChange() { return changed; }

    // ---- Wire ----
    void WriteFull(Writer& w) const override { w.Write(value); }
    void ReadFull(Reader& r, ApplyAs as) override {
        T next = r.Read<T>();
        if (as != ApplyAs::HostClient) value = next;
        view = std::move(next);
    }
    void NotifyInitial(Notifications& out) override {
        if (view == initial) return;
        out.push_back([this, previous = initial, next = view] { changed.Raise(previous, next, false); });
    }
    void WriteDelta(Writer& w) override { w.Write(value); }
    void ReadDelta(Reader& r, ApplyContext& context) override {
        T next = r.Read<T>();
        if (!context.apply) return;
        const ApplyAs as = context.as;
        if (as == ApplyAs::Server) {
            Set(std::move(next));
            return;
        }
        if (next == view) return;
        T previous = std::exchange(view, next);
        if (as != ApplyAs::HostClient) value = next;
        context.notify.push_back([this, previous = std::move(previous), next = std::move(next)] {
            changed.Raise(previous, next, false);
        });
    }

private:
    T initial, value, view;
    Changed changed;
};

}  // namespace qz::engine::net
