// Remote calls of a networked behaviour, declared as fields under an index and bound to a member
// function whose parameters are the call's arguments:
//
//     ServerCall<&Cursor::SetNameServerRpc> setName{this, 0};   // owner to server
//     ObserversCall<&Timer::ScoredRpc> scored{this, 0};         // server to every client, the host's too
//     OwnerCall<&Cursor::ClickRpc> click{this, 5};              // server to the owner's client
//
//     setName.Send(name);
//
// The member function must be declared before the field that names it. Arguments are written with the field
// encodings, in order; a call with arguments of the wrong types does not compile. A server call may end with
// a `const ConnectionPtr&` parameter, which receives the sender and is not sent. The server runs a server
// call only from the object's owner (unless declared otherwise); calls that this peer may not make are not
// sent, with a warning.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/replication/NetworkBehaviour.h"

namespace qz::engine::net {

namespace detail {

template <typename M>
struct MethodTraits;
template <typename C, typename... A>
struct MethodTraits<void (C::*)(A...)> {
    using Class = C;
    using Params = std::tuple<std::remove_cvref_t<A>...>;
};

template <typename Tuple>
struct TakesSender : std::false_type {};
template <typename... A>
    requires(sizeof...(A) > 0)
struct TakesSender<std::tuple<A...>>
    : std::is_same<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>, ConnectionPtr> {};

template <typename Tuple, size_t N>
struct Head;
template <typename... A, size_t N>
struct Head<std::tuple<A...>, N> {
    template <size_t... I>
    static auto Make(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<I, std::tuple<A...>>...>;
    using Type = decltype(Make(std::make_index_sequence<N>{}));
};

template <auto Method>
struct CallShape {
    using Traits = MethodTraits<decltype(Method)>;
    using Class = typename Traits::Class;
    using Params = typename Traits::Params;
    static constexpr bool WithSender = TakesSender<Params>::value;
    static constexpr size_t SentCount = std::tuple_size_v<Params> - (WithSender ? 1 : 0);
    using Sent = typename Head<Params, SentCount>::Type;
};

template <typename Tuple, size_t... I>
Tuple ReadArguments(Reader& r, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments left to right.
    return Tuple{r.Read<std::tuple_element_t<I, Tuple>>()...};
}

template <auto Method>
class RemoteCall {
protected:
    using Shape = CallShape<Method>;
    using Sent = typename Shape::Sent;

    RemoteCall(NetworkBehaviour* owner, uint8_t index, NetworkBehaviour::CallKind kind, Channel channel,
               bool requireOwnership)
        : channel(channel), owner(owner), index(index), kind(kind) {
        static_assert(std::is_base_of_v<NetworkBehaviour, typename Shape::Class>,
                      "remote calls belong to networked behaviours");
        owner->RegisterCall(index,
                            {kind, channel, requireOwnership,
                             [owner](Reader& r, const ConnectionPtr& sender) { Invoke(*owner, r, sender); }});
    }

    template <typename... Args>
    void SendWith(Channel on, Args&&... args) {
        static_assert(sizeof...(Args) == std::tuple_size_v<Sent>, "wrong number of arguments for this call");
        static_assert(std::is_constructible_v<Sent, Args&&...>, "wrong argument types for this call");
        Sent values(std::forward<Args>(args)...);
        Writer w = owner->MakeArgsWriter();
        std::apply([&w](const auto&... v) { (w.Write(v), ...); }, values);
        owner->SendCall(kind, index, on, w, typeid(typename Shape::Class));
    }

    Channel channel;

private:
    static void Invoke(NetworkBehaviour& target, Reader& r, const ConnectionPtr& sender) {
        auto args = ReadArguments<Sent>(r, std::make_index_sequence<std::tuple_size_v<Sent>>{});
        auto& self = static_cast<typename Shape::Class&>(target);
        if constexpr (Shape::WithSender)
            std::apply([&](auto&... v) { (self.*Method)(std::move(v)..., sender); }, args);
        else
            std::apply([&](auto&... v) { (self.*Method)(std::move(v)...); }, args);
    }

    NetworkBehaviour* owner;
    uint8_t index;
    NetworkBehaviour::CallKind kind;
};

}  // namespace detail

// From the owner's client to the server.
template <auto Method>
class ServerCall : detail::RemoteCall<Method> {
public:
    ServerCall(NetworkBehaviour* owner, uint8_t index, Channel channel = Channel::Reliable,
               bool requireOwnership = true)
        : detail::RemoteCall<Method>(owner, index, NetworkBehaviour::CallKind::Server, channel,
                                     requireOwnership) {}
    template <typename... Args>
    void Send(Args&&... args) {
        this->SendWith(this->channel, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void SendOn(Channel on, Args&&... args) {
        this->SendWith(on, std::forward<Args>(args)...);
    }
};

// From the server to every client that has the object, the host's own client included.
template <auto Method>
class ObserversCall : detail::RemoteCall<Method> {
    static_assert(!detail::CallShape<Method>::WithSender, "only server calls receive their sender");

public:
    ObserversCall(NetworkBehaviour* owner, uint8_t index, Channel channel = Channel::Reliable)
        : detail::RemoteCall<Method>(owner, index, NetworkBehaviour::CallKind::Observers, channel, false) {}
    template <typename... Args>
    void Send(Args&&... args) {
        this->SendWith(this->channel, std::forward<Args>(args)...);
    }
};

// From the server to the client that owns the object.
template <auto Method>
class OwnerCall : detail::RemoteCall<Method> {
    static_assert(!detail::CallShape<Method>::WithSender, "only server calls receive their sender");

public:
    OwnerCall(NetworkBehaviour* owner, uint8_t index, Channel channel = Channel::Reliable)
        : detail::RemoteCall<Method>(owner, index, NetworkBehaviour::CallKind::Owner, channel, false) {}
    template <typename... Args>
    void Send(Args&&... args) {
        this->SendWith(this->channel, std::forward<Args>(args)...);
    }
};

}  // namespace qz::engine::net
