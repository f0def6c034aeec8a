#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"

namespace Kest {

// Deep copies of plain records. C++ has no run-time reflection, so a copy is
// the type's own copy made deeper where sharing would leak between the two:
// every field a record lists in Fields() (the list the JSON records keep) is
// copied again, and records held by shared pointer are made anew instead of
// shared. Runtime objects (components, scene objects, assets) are shared, never
// copied. Fields a record does not list keep its copy constructor's meaning.
// A type that cannot be copied does not compile.
struct ReflectionHelper {
    // Throws std::invalid_argument("Object cannot be null") for none.
    template <class T> static std::shared_ptr<T> DeepCopy(const std::shared_ptr<T>& obj) {
        if (!obj) throw std::invalid_argument("Object cannot be null");
        return Clone(obj);
    }
    template <class T> static T DeepCopy(const T& obj) { return Clone(obj); }

private:
    struct FieldCloner {
        template <class K, class M> void operator()(const K&, M& member) { member = Clone(member); }
    };

    template <class T> static constexpr bool IsRuntimeObject = std::is_base_of_v<platform::Object, T>;

    template <class T> static constexpr bool HasFields = requires(T& t) {
        t.Fields(std::declval<FieldCloner&>());
    };

    template <class T> static T Clone(const T& v) {
        if constexpr (HasFields<T>) {
            T copy = v;
            FieldCloner cloner;
            copy.Fields(cloner);
            return copy;
        } else {
            static_assert(std::is_copy_constructible_v<T>, "DeepCopy needs a copyable type");
            return v;
        }
    }
    template <class T> static std::shared_ptr<T> Clone(const std::shared_ptr<T>& p) {
        if constexpr (IsRuntimeObject<T>) {
            return p;
        } else {
            if (!p) return nullptr;
            return std::make_shared<T>(Clone(*p));
        }
    }
    template <class T> static platform::Ref<T> Clone(const platform::Ref<T>& r) { return r; }
    template <class T> static T* Clone(T* p) { return p; }
    template <class T> static std::optional<T> Clone(const std::optional<T>& o) {
        if (!o) return std::nullopt;
        return Clone(*o);
    }
    template <class T, class A> static std::vector<T, A> Clone(const std::vector<T, A>& v) {
        std::vector<T, A> out;
        out.reserve(v.size());
        for (const T& e : v) out.push_back(Clone(e));
        return out;
    }
    template <class K, class V, class C, class A> static std::map<K, V, C, A> Clone(const std::map<K, V, C, A>& m) {
        std::map<K, V, C, A> out;
        for (const auto& [k, v] : m) out.emplace(k, Clone(v));
        return out;
    }
};

}  // namespace Kest
