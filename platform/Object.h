#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Base of everything that lives in a scene (objects and components). Objects are
// always owned by shared pointers inside the runtime; other code holds Ref<T>.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object() = default;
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

protected:
    friend class Runtime;
    friend class GameObject;
    bool destroyed_ = false;
    bool destroyRequested_ = false;

private:
    uint64_t instanceId_;
};

// A reference that never dangles: it reads as none once its target is destroyed.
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
        if (!target) {
            ptr_.reset();
            return;
        }
        // Objects are created by the runtime through make_shared, so this cannot throw.
        ptr_ = std::shared_ptr<T>(target->shared_from_this(), target);
    }

    T* get() const {
        if (ptr_.expired()) return nullptr;
        // The owner keeps the pointee alive; lock only to read its address safely.
        auto p = ptr_.lock();
        if (!p || static_cast<const Object*>(p.get())->IsDestroyed()) return nullptr;
        return p.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace platform
