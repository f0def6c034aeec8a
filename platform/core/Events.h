#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Vector.h"

namespace platform {

using ListenerId = uint64_t;

// Multicast event. Listeners bound by a scene builder (persistent, "set in the
// editor") are kept apart from listeners added at run time, so widgets can clear
// only the latter. Listeners run in order: persistent first, then run time.
// Adding or removing listeners while the event fires is safe: the change applies
// from the next invocation, except that a removed listener is not called.
// A listener with an owner is skipped once the owner is destroyed.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    // A copy has listeners of its own: removing one from the copy leaves the original's.
    Event(const Event& o) { CopyFrom(o); }
    Event& operator=(const Event& o) {
        if (this != &o) CopyFrom(o);
        return *this;
    }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    ListenerId AddListener(Fn fn, Object* owner = nullptr) { return Add(std::move(fn), owner, false); }
    ListenerId AddPersistentListener(Fn fn, Object* owner = nullptr) { return Add(std::move(fn), owner, true); }

    void RemoveListener(ListenerId id) {
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i]->id == id) {
                listeners_[i]->removed = true;
                listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Removes the run-time listeners only.
    void RemoveAllListeners() { RemoveWhere([](const Listener& l) { return !l.persistent; }); }
    void RemovePersistentListeners() { RemoveWhere([](const Listener& l) { return l.persistent; }); }
    int GetPersistentEventCount() const { return Count(true); }
    int GetRuntimeListenerCount() const { return Count(false); }

    void Invoke(Args... args) {
        if (listeners_.empty()) return;
        auto snapshot = listeners_;
        for (int pass = 0; pass < 2; ++pass)
            for (auto& l : snapshot) {
                if (l->removed || l->persistent != (pass == 0)) continue;
                if (l->hasOwner && !l->owner) continue;
                l->fn(args...);
            }
    }

private:
    void CopyFrom(const Event& o) {
        listeners_.clear();
        for (auto& l : o.listeners_) listeners_.push_back(std::make_shared<Listener>(*l));
    }

    struct Listener {
        ListenerId id;
        Fn fn;
        bool persistent;
        bool hasOwner;
        Ref<Object> owner;
        bool removed = false;
    };

    ListenerId Add(Fn fn, Object* owner, bool persistent) {
        static ListenerId next = 0;
        auto l = std::make_shared<Listener>(Listener{++next, std::move(fn), persistent, owner != nullptr, Ref<Object>(owner)});
        listeners_.push_back(l);
        return l->id;
    }
    template <class P> void RemoveWhere(P pred) {
        std::vector<std::shared_ptr<Listener>> kept;
        for (auto& l : listeners_) {
            if (pred(*l)) l->removed = true;
            else kept.push_back(l);
        }
        listeners_ = std::move(kept);
    }
    int Count(bool persistent) const {
        int n = 0;
        for (auto& l : listeners_) n += l->persistent == persistent;
        return n;
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
};

// The editor event kinds the toolkit's components expose.
struct KestEvent : Event<> {};
struct KestBoolEvent : Event<bool> {};
struct KestIntEvent : Event<int> {};
struct KestFloatEvent : Event<float> {};
struct KestStringEvent : Event<std::string> {};
struct KestVector2Event : Event<Vector2> {};
struct KestVector3Event : Event<Vector3> {};
struct KestDragEvent : Event<Vector2> {};
struct KestDragProgressEvent : Event<float> {};

}  // namespace platform
