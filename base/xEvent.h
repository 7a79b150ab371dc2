#pragma once
#include "base/xSmartPtr.h"

#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

namespace x {

namespace detail {

// A member-function pointer kept as bytes, so that connections of any receiver class
// live in one container and compare equal when receiver and method are the same.
struct MethodBytes {
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const MethodBytes& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

template <class M>
MethodBytes ToBytes(M method)
{
    static_assert(sizeof(M) <= sizeof(MethodBytes::bytes), "unexpected member pointer size");
    MethodBytes b;
    std::memcpy(b.bytes, &method, sizeof(M));
    return b;
}

template <class M>
M FromBytes(const MethodBytes& b)
{
    M method;
    std::memcpy(&method, b.bytes, sizeof(M));
    return method;
}

template <class R>
uint64_t ReceiverOrder(R* receiver)
{
    if constexpr (std::is_base_of_v<BasicObject, R>)
        return receiver->GetSerial();
    else
        return 0;
}

// The connection set of an event, ordered by receiver (creation serial), then by the
// order in which the receiver's methods were first connected. Disconnections asked for
// while the event fires are carried out when the walk is over.
template <class... Args>
class EventBase {
public:
    bool IsFiring() const { return firing_; }
    size_t GetConnectionCount() const { return connections_.size(); }

protected:
    using Thunk = void (*)(void* receiver, const MethodBytes& method, Args... args);

    struct Connection {
        void* receiver;
        MethodBytes method;
        Thunk thunk;   // also tells receiver classes apart
        bool Same(const Connection& o) const
        {
            return receiver == o.receiver && thunk == o.thunk && method == o.method;
        }
    };

    void Add(uint64_t receiverOrder, const Connection& c)
    {
        for (const auto& entry : connections_)
            if (entry.second.Same(c))
                return;
        connections_.emplace(Key{receiverOrder, ++connectSerial_}, c);
    }

    void Remove(const Connection& c)
    {
        if (firing_) {
            pending_.push_back(c);
            return;
        }
        Erase(c);
    }

    void Walk(Args... args)
    {
        firing_ = true;
        auto it = connections_.begin();
        while (it != connections_.end()) {
            const Key key = it->first;
            const Connection c = it->second;
            c.thunk(c.receiver, c.method, args...);
            it = connections_.upper_bound(key);
        }
        firing_ = false;
        std::vector<Connection> pending;
        pending.swap(pending_);
        for (const Connection& p : pending)
            Erase(p);
    }

private:
    struct Key {
        uint64_t receiver;
        uint64_t method;
        bool operator<(const Key& o) const
        {
            return receiver != o.receiver ? receiver < o.receiver : method < o.method;
        }
    };

    void Erase(const Connection& c)
    {
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->second.Same(c))
                it = connections_.erase(it);
            else
                ++it;
        }
    }

    bool firing_ = false;
    uint64_t connectSerial_ = 0;
    std::map<Key, Connection> connections_;
    std::vector<Connection> pending_;
};

} // namespace detail

// Observer list: receivers connect one of their member functions and are called, in a
// fixed order, on every Fire. A receiver may disconnect itself or others while called.
// An event is not fired again from inside one of its own receivers.
template <class T = void>
class Event : public detail::EventBase<T> {
    using Base = detail::EventBase<T>;

public:
    template <class R>
    void Connect(R* receiver, void (R::*method)(T))
    {
        Base::Add(detail::ReceiverOrder(receiver), Make(receiver, method));
    }
    template <class R>
    void Disconnect(R* receiver, void (R::*method)(T))
    {
        Base::Remove(Make(receiver, method));
    }
    void Fire(T value) { Base::Walk(value); }

private:
    template <class R>
    static typename Base::Connection Make(R* receiver, void (R::*method)(T))
    {
        return {static_cast<void*>(receiver), detail::ToBytes(method),
                [](void* r, const detail::MethodBytes& m, T v) {
                    (static_cast<R*>(r)->*detail::FromBytes<void (R::*)(T)>(m))(v);
                }};
    }
};

template <>
class Event<void> : public detail::EventBase<> {
    using Base = detail::EventBase<>;

public:
    template <class R>
    void Connect(R* receiver, void (R::*method)())
    {
        Base::Add(detail::ReceiverOrder(receiver), Make(receiver, method));
    }
    template <class R>
    void Disconnect(R* receiver, void (R::*method)())
    {
        Base::Remove(Make(receiver, method));
    }
    void Fire() { Base::Walk(); }

private:
    template <class R>
    static Base::Connection Make(R* receiver, void (R::*method)())
    {
        return {static_cast<void*>(receiver), detail::ToBytes(method),
                [](void* r, const detail::MethodBytes& m) {
                    (static_cast<R*>(r)->*detail::FromBytes<void (R::*)()>(m))();
                }};
    }
};

// Visits objects one at a time.
template <class T>
class Enumerator {
public:
    virtual ~Enumerator() = default;
    virtual void Visit(T* object) = 0;
};

// An enumerator that hands every visited object to the receivers of its event.
template <class T>
class StdEnumerator : public Enumerator<T> {
public:
    void Visit(T* object) override { event.Fire(object); }
    Event<T*> event;
};

} // namespace x
