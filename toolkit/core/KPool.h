#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/services/resources/ObjectTemplate.h"

namespace Kest {

// How a pool finds its item on a fresh copy. By default the copy's root T;
// a pool over a base kind (a registry whose item classes come later) passes its
// own picker.
template <class T> using KPoolPicker = std::function<T*(platform::GameObject&)>;

namespace pool_detail {

template <class T> T* PickDefault(platform::GameObject& g) { return g.GetComponent<T>(); }

// An instance counts as active by its own object's flag, not its parents'.
template <class T> bool IsActive(const T* t) { return t && t->gameObject()->activeSelf(); }

template <class T>
T* MakeCopy(const platform::ObjectTemplate* pref, const platform::Ref<platform::Transform>& parent,
            const KPoolPicker<T>& pick, const char* who) {
    if (!pref) {
        platform::Debug::LogError(std::string(who) + ": no template to copy");
        return nullptr;
    }
    platform::Transform* p = parent.get();
    platform::GameObject* copy = pref->Instantiate(p ? p->gameObject() : nullptr);
    if (!copy) return nullptr;
    T* item = pick ? pick(*copy) : PickDefault<T>(*copy);
    if (!item) {
        // A copy the pool cannot hand out would only pile up in the scene.
        platform::Debug::LogError(std::string(who) + ": a copy of '" + pref->name() + "' has no " +
                                  typeid(T).name() + " component");
        platform::Object::DestroyImmediate(copy);
        return nullptr;
    }
    return item;
}

}  // namespace pool_detail

// Copies of one object template, handed out again once their object is
// deactivated. The pool holds references only: the copies belong to the scene,
// and a copy destroyed with it simply drops out of every scan.
template <class T> class KPool {
public:
    using Picker = KPoolPicker<T>;
    using Initializer = std::function<void(T*)>;
    using Predicate = std::function<bool(T*)>;

    // Every instance the pool knows, in the order made or added.
    std::vector<platform::Ref<T>> pool;
    // Where new copies go; none is the scene root.
    platform::Ref<platform::Transform> parent;

    // An empty pool without a template (every request finds nothing to copy).
    KPool() = default;
    // Makes startingCount copies at once under parent; they keep the template's active state.
    KPool(std::shared_ptr<const platform::ObjectTemplate> pref, platform::Transform* parent_, int startingCount,
          Picker pick = {})
        : parent(parent_), pref_(std::move(pref)), pick_(std::move(pick)) {
        for (int i = 0; i < startingCount; ++i)
            if (T* t = MakeNew()) pool.emplace_back(t);
    }
    // No parent, starts empty: the count has no effect, as callers have always relied on.
    KPool(std::shared_ptr<const platform::ObjectTemplate> pref, int /*startingCount*/, Picker pick = {})
        : pref_(std::move(pref)), pick_(std::move(pick)) {}

    const platform::ObjectTemplate* templateObject() const { return pref_.get(); }

    int GetActiveCount() const {
        int n = 0;
        for (auto& r : pool) n += pool_detail::IsActive(r.get());
        return n;
    }

    // The first inactive instance, else a new copy. Never activated here: the
    // caller places it first, so two calls in a row give the same instance.
    T* GetInactiveObject() { return Get(IsInactive, nullptr); }
    // onInitialize runs on a newly made copy only.
    T* GetInactiveObject(const Initializer& onInitialize) { return Get(IsInactive, onInitialize); }

    T* Get(const Predicate& predicate) { return Get(predicate, nullptr); }
    T* Get(const Predicate& predicate, const Initializer& onInitialize) {
        if (T* found = TryGet(predicate)) return found;
        T* made = MakeNew();
        if (!made) return nullptr;
        pool.emplace_back(made);
        if (onInitialize) onInitialize(made);
        return made;
    }

    // Never makes a copy.
    T* TryGet(const Predicate& predicate) const {
        for (auto& r : pool)
            if (T* t = r.get(); t && predicate(t)) return t;
        return nullptr;
    }

    void DissableAll() {
        for (auto& r : pool)
            if (T* t = r.get()) t->gameObject()->SetActive(false);
    }
    void Reset() { DissableAll(); }

    void Add(T* s) {
        if (s) pool.emplace_back(s);
    }
    void Add(const std::vector<T*>& items) {
        for (T* s : items) Add(s);
    }

    // Destroys the pooled component of every instance; their objects stay.
    void Destroy() {
        for (auto& r : pool)
            if (T* t = r.get()) platform::Object::Destroy(t);
        pool.clear();
    }

private:
    static bool IsInactive(T* t) { return !pool_detail::IsActive(t); }
    T* MakeNew() { return pool_detail::MakeCopy<T>(pref_.get(), parent, pick_, "KPool"); }

    std::shared_ptr<const platform::ObjectTemplate> pref_;
    Picker pick_;
};

// Several templates, each known by its name; every request makes a new copy.
template <class T> class KPoolMulti {
public:
    using Picker = KPoolPicker<T>;
    using Initializer = std::function<void(T*)>;
    using Predicate = std::function<bool(T*)>;

    std::vector<platform::Ref<T>> pool;
    platform::Ref<platform::Transform> parent;

    KPoolMulti() = default;
    KPoolMulti(std::vector<std::shared_ptr<const platform::ObjectTemplate>> pref, platform::Transform* parent_,
               Picker pick = {})
        : parent(parent_), prefs_(std::move(pref)), pick_(std::move(pick)) {}
    explicit KPoolMulti(std::vector<std::shared_ptr<const platform::ObjectTemplate>> pref, Picker pick = {})
        : prefs_(std::move(pref)), pick_(std::move(pick)) {}

    const std::vector<std::shared_ptr<const platform::ObjectTemplate>>& templates() const { return prefs_; }

    int GetActiveCount() const {
        int n = 0;
        for (auto& r : pool) n += pool_detail::IsActive(r.get());
        return n;
    }
    T* TryGet(const Predicate& predicate) const {
        for (auto& r : pool)
            if (T* t = r.get(); t && predicate(t)) return t;
        return nullptr;
    }
    void Add(T* s) {
        if (s) pool.emplace_back(s);
    }
    void Add(const std::vector<T*>& items) {
        for (T* s : items) Add(s);
    }
    void Reset() {
        for (auto& r : pool)
            if (T* t = r.get()) t->gameObject()->SetActive(false);
    }
    // Destroys the objects of every instance.
    void Destroy() {
        for (auto& r : pool)
            if (T* t = r.get()) platform::Object::Destroy(t->gameObject());
        pool.clear();
    }

    // A copy of the template with exactly this name (case-sensitive), named
    // like it; none, with an error, when no template has the name.
    T* AddNewByName(std::string_view name) { return SetNewByName(name, nullptr); }
    T* SetNewByName(std::string_view name) { return SetNewByName(name, nullptr); }
    T* SetNewByName(std::string_view name, const Initializer& onInitialize) {
        const platform::ObjectTemplate* pref = nullptr;
        for (auto& p : prefs_)
            if (p && p->name() == name) {
                pref = p.get();
                break;
            }
        if (!pref) {
            platform::Debug::LogError("KPoolMulti: there is no template named " + std::string(name));
            return nullptr;
        }
        T* made = pool_detail::MakeCopy<T>(pref, parent, pick_, "KPoolMulti");
        if (!made) return nullptr;
        made->gameObject()->SetName(std::string(name));
        if (onInitialize) onInitialize(made);
        pool.emplace_back(made);
        return made;
    }
    // A copy of the template at position ID, named as the runtime names copies.
    T* SetNew(int ID) {
        if (ID < 0 || ID >= static_cast<int>(prefs_.size())) {
            platform::Debug::LogError("KPoolMulti: there is no template at position " + std::to_string(ID));
            return nullptr;
        }
        T* made = pool_detail::MakeCopy<T>(prefs_[static_cast<size_t>(ID)].get(), parent, pick_, "KPoolMulti");
        if (made) pool.emplace_back(made);
        return made;
    }

private:
    std::vector<std::shared_ptr<const platform::ObjectTemplate>> prefs_;
    Picker pick_;
};

}  // namespace Kest
