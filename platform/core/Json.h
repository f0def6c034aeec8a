#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// JSON of records. A record declares its fields once, in order:
//
//     struct KUnlockable {
//         std::string unlockableName; int id = 0; bool isUnlocked = false;
//         template <class F> void Fields(F& f) {
//             f("unlockableName", unlockableName); f("id", id); f("isUnlocked", isUnlocked);
//         }
//     };
//
// Writing gives compact JSON with keys in that order. A record held by a pointer
// that is none is written as a record of default values. Reading leaves fields
// whose keys are missing (or null) as they are and ignores unknown keys; a text
// that is not JSON, or a value of the wrong kind, is reported as an error that
// names the place ("line 3, column 7" or "tapestryData.data[2].id").
namespace Json {

// Builds JSON text; strings are written as valid UTF-8.
class Writer {
public:
    explicit Writer(bool pretty = false) : pretty_(pretty) {}
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void Null();
    void Bool(bool v);
    void Int(int64_t v);
    void UInt(uint64_t v);
    void Float(float v);  // shortest text that reads back to the same float
    void Double(double v);
    void String(std::string_view v);
    std::string Take() { return std::move(out_); }

private:
    void BeforeValue();
    void Quoted(std::string_view v);
    void NewLine();
    std::string out_;
    bool pretty_;
    std::vector<int> counts_;  // values written in each open container
    bool afterKey_ = false;
};

enum class Kind { Null, Bool, Integer, Unsigned, Float, String, Array, Object, Missing };

// A read-only view of a parsed JSON value; valid while its Document lives.
class Node {
public:
    Node() = default;
    Kind kind() const;
    bool exists() const { return kind() != Kind::Missing; }
    bool AsBool() const;
    bool IsNumber() const { auto k = kind(); return k == Kind::Integer || k == Kind::Unsigned || k == Kind::Float; }
    double AsDouble() const;
    int64_t AsInt64() const;
    uint64_t AsUInt64() const;
    // Integral value of a number (also a float with no fraction); none otherwise.
    std::optional<int64_t> AsIntegral() const;
    std::string AsString() const;
    size_t size() const;
    Node operator[](size_t index) const;
    Node operator[](std::string_view key) const;
    std::vector<std::string> Keys() const;
    static const char* KindName(Kind k);

private:
    friend class Document;
    explicit Node(const void* p) : p_(p) {}
    const void* p_ = nullptr;
};

class Document {
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    // On failure, error says where: "line L, column C: what".
    bool Parse(std::string_view text, std::string* error);
    Node root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};

template <class T, bool = std::is_enum_v<T>> struct Underlying { using type = T; };
template <class T> struct Underlying<T, true> { using type = std::underlying_type_t<T>; };

struct FieldCounter {
    template <class V> void operator()(const char*, V&) {}
};
template <class T>
concept HasFields = requires(T& t, FieldCounter& c) { t.Fields(c); };
}  // namespace detail

template <class T> void WriteValue(Writer& w, const T& v);

namespace detail {
struct FieldWriter {
    Writer& w;
    template <class V> void operator()(const char* name, V& value) {
        w.Key(name);
        WriteValue(w, value);
    }
};
}  // namespace detail

template <class T> void WriteValue(Writer& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(v);
    } else if constexpr (std::is_enum_v<T>) {
        w.Int(static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(v)));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.Int(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.UInt(v);
    } else if constexpr (std::is_same_v<T, float>) {
        w.Float(v);
    } else if constexpr (std::is_same_v<T, double>) {
        w.Double(v);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.String(std::string_view(v));
    } else if constexpr (detail::IsOptional<T>::value) {
        if (v) WriteValue(w, *v);
        else WriteValue(w, typename T::value_type{});
    } else if constexpr (detail::IsShared<T>::value) {
        if (v) WriteValue(w, *v);
        else WriteValue(w, typename T::element_type{});
    } else if constexpr (detail::IsVector<T>::value) {
        w.BeginArray();
        for (const auto& e : v) WriteValue(w, e);
        w.EndArray();
    } else {
        static_assert(detail::HasFields<T>, "a record type needs a Fields(f) member");
        w.BeginObject();
        detail::FieldWriter fw{w};
        const_cast<T&>(v).Fields(fw);
        w.EndObject();
    }
}

template <class T> std::string ToJson(const T& value, bool pretty = false) {
    Writer w(pretty);
    WriteValue(w, value);
    return w.Take();
}

// Reading. `path` names the place for error messages. With `skipped` set, a
// field or list item of the wrong kind keeps its value from before (a new
// record's default) and its reason is added to `skipped`; the rest is read.
template <class T>
bool ReadValue(const Node& n, T& out, const std::string& path, std::string* error,
               std::vector<std::string>* skipped = nullptr);

namespace detail {
bool Fail(std::string* error, const std::string& path, const char* expected, const Node& n);
bool FailRange(std::string* error, const std::string& path, const char* what);
std::string Join(const std::string& path, const char* key);

// Reads `n` into `out`; when skipping, a failure leaves `out` as it was and is noted.
template <class V>
bool ReadOrSkip(const Node& n, V& out, const std::string& path, std::string* error,
                std::vector<std::string>* skipped) {
    if (!skipped) return ReadValue(n, out, path, error, nullptr);
    V before = out;
    std::string why;
    if (ReadValue(n, out, path, &why, skipped)) return true;
    out = std::move(before);
    skipped->push_back(std::move(why));
    return true;
}

struct FieldReader {
    const Node& obj;
    const std::string& path;
    std::string* error;
    std::vector<std::string>* skipped = nullptr;
    bool ok = true;
    template <class V> void operator()(const char* name, V& value) {
        if (!ok) return;
        Node child = obj[std::string_view(name)];
        if (!child.exists()) return;
        ok = ReadOrSkip(child, value, Join(path, name), error, skipped);
    }
};
}  // namespace detail

template <class T>
bool ReadValue(const Node& n, T& out, const std::string& path, std::string* error,
               std::vector<std::string>* skipped) {
    Kind k = n.kind();
    if constexpr (detail::IsOptional<T>::value) {
        if (k == Kind::Null) {
            out.reset();
            return true;
        }
        typename T::value_type v{};
        if (!ReadValue(n, v, path, error, skipped)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (detail::IsShared<T>::value) {
        auto v = std::make_shared<typename T::element_type>();
        if (k != Kind::Null && !ReadValue(n, *v, path, error, skipped)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (k == Kind::Null) {
            out.clear();
            return true;
        }
        if (k != Kind::String) return detail::Fail(error, path, "a text", n);
        out = n.AsString();
        return true;
    } else if constexpr (detail::IsVector<T>::value) {
        if (k == Kind::Null) {
            out.clear();
            return true;
        }
        if (k != Kind::Array) return detail::Fail(error, path, "a list", n);
        T list;
        list.resize(n.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (!detail::ReadOrSkip(n[i], list[i], path + "[" + std::to_string(i) + "]", error, skipped))
                return false;
        out = std::move(list);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (k == Kind::Null) return true;
        if (k != Kind::Bool) return detail::Fail(error, path, "true or false", n);
        out = n.AsBool();
        return true;
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        if (k == Kind::Null) return true;
        if (!n.IsNumber()) return detail::Fail(error, path, "a whole number", n);
        auto v = n.AsIntegral();
        if (!v) return detail::Fail(error, path, "a whole number", n);
        using U = typename detail::Underlying<T>::type;
        if constexpr (std::is_signed_v<U>) {
            if (*v < std::numeric_limits<U>::min() || *v > std::numeric_limits<U>::max())
                return detail::FailRange(error, path, "number out of range");
        } else {
            if (*v < 0 || static_cast<uint64_t>(*v) > std::numeric_limits<U>::max())
                return detail::FailRange(error, path, "number out of range");
        }
        out = static_cast<T>(static_cast<U>(*v));
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (k == Kind::Null) return true;
        if (!n.IsNumber()) return detail::Fail(error, path, "a number", n);
        const double d = n.AsDouble();
        // A number that would round to infinity as a float (then be written as null).
        if constexpr (std::is_same_v<T, float>)
            if (std::fabs(d) >= 0x1.ffffffp+127) return detail::FailRange(error, path, "number out of range");
        out = static_cast<T>(d);
        return true;
    } else {
        static_assert(detail::HasFields<T>, "a record type needs a Fields(f) member");
        if (k == Kind::Null) {
            out = T{};
            return true;
        }
        if (k != Kind::Object) return detail::Fail(error, path, "an object", n);
        detail::FieldReader fr{n, path, error, skipped};
        out.Fields(fr);
        return fr.ok;
    }
}

// Reads into an existing value: fields the text lacks keep their values.
template <class T> bool FromJsonOverwrite(std::string_view text, T& out, std::string* error = nullptr) {
    Document doc;
    if (!doc.Parse(text, error)) return false;
    return ReadValue(doc.root(), out, "", error);
}

// A new value read from the text, or none (with the reason in error).
template <class T> std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
    T value{};
    if (!FromJsonOverwrite(text, value, error)) return std::nullopt;
    return value;
}

}  // namespace Json
}  // namespace platform
