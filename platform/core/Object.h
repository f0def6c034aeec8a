#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Slots of the objects that references point at: a slot's generation changes
// when its object is destroyed, so every reference holding the old generation
// reads as none. Main thread only; no locks or atomics.
class ObjectSlots {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    static uint32_t Acquire();
    static void Release(uint32_t slot);
    static uint32_t generation(uint32_t slot) { return generations_[slot]; }
    // Slots in use, for tests of the table's reuse.
    static size_t inUse();

private:
    // Read on every reference access; kept as a plain pointer to the table's
    // first generation so that the check is one load.
    static inline uint32_t* generations_ = nullptr;
};

// Base of everything that lives in a scene (objects and components). Objects are
// always owned by shared pointers inside the runtime; other code holds Ref<T>.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const = 0;

    // Set once the runtime has destroyed the object; every Ref to it reads as none.
    bool IsDestroyed() const { return destroyed_; }
    uint64_t GetInstanceID() const { return instanceId_; }

    // Deferred to the end of the frame, like every destruction during a frame.
    static void Destroy(Object* object);
    // Destroys at once; for tests and the runtime's own teardown.
    static void DestroyImmediate(Object* object);

    // The slot that references to this object check; taken on the first reference.
    uint32_t referenceSlot() const {
        if (slot_ == ObjectSlots::kNone && !destroyed_) slot_ = ObjectSlots::Acquire();
        return slot_;
    }

protected:
    friend class Runtime;
    friend class GameObject;
    // Every reference to the object reads as none from here on.
    void MarkDestroyed();
    bool destroyed_ = false;
    bool destroyRequested_ = false;

private:
    uint64_t instanceId_;
    mutable uint32_t slot_ = ObjectSlots::kNone;
};

// A reference that never dangles: it reads as none once its target is
// destroyed. A slot and its generation beside the address: reading it is one
// comparison, copying it touches no counter.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    void Reset(T* target = nullptr) {
        const Object* o = target;
        if (!o || o->IsDestroyed()) {
            ptr_ = nullptr;
            slot_ = 0;
            generation_ = 0;
            return;
        }
        ptr_ = target;
        slot_ = o->referenceSlot();
        generation_ = ObjectSlots::generation(slot_);
    }

    T* get() const { return ptr_ && ObjectSlots::generation(slot_) == generation_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace platform
