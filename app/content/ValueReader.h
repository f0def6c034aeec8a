#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace contentcheck {

// A value of the wrong kind at a JSON path ("tapestryData.data[2].id").
struct ValueError {
    std::string path;
    std::string what;
};

// Reads a record as the runtime's JSON records do (missing keys keep their
// values, unknown keys are ignored), but value by value: a value of the wrong
// kind is noted and the reading goes on, so one mistake does not hide the next.
class ValueReader {
public:
    // requireKeys: a missing or null key is an error too (settings).
    explicit ValueReader(bool requireKeys = false) : requireKeys_(requireKeys) {}

    template <class T> void Read(const platform::Json::Node& n, T& out, const std::string& path) {
        namespace J = platform::Json;
        namespace D = platform::Json::detail;
        if constexpr (D::IsShared<T>::value) {
            out = std::make_shared<typename T::element_type>();
            Read(n, *out, path);
        } else if constexpr (D::IsVector<T>::value) {
            if (n.kind() == J::Kind::Null) {
                out.clear();
            } else if (n.kind() != J::Kind::Array) {
                Expected(path, "a list", n);
            } else {
                out.resize(n.size());
                for (size_t i = 0; i < out.size(); ++i) Read(n[i], out[i], path + "[" + std::to_string(i) + "]");
            }
        } else if constexpr (D::HasFields<T>) {
            if (n.kind() == J::Kind::Null) return;
            if (n.kind() != J::Kind::Object) {
                Expected(path, "an object", n);
                return;
            }
            auto field = [&](const char* name, auto& value) {
                std::string at = path.empty() ? std::string(name) : path + "." + name;
                J::Node child = n[std::string_view(name)];
                if (requireKeys_ && (!child.exists() || child.kind() == J::Kind::Null)) {
                    errors_.push_back({at, child.exists() ? "is null" : "missing"});
                    return;
                }
                if (child.exists()) Read(child, value, at);
            };
            out.Fields(field);
        } else {
            std::string error;
            if (!J::ReadValue(n, out, path, &error)) {
                // The record reader puts the path in front; keep only what is wrong.
                std::string prefix = (path.empty() ? std::string("the text") : path) + ": ";
                if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
                errors_.push_back({path, error});
            }
        }
    }

    const std::vector<ValueError>& errors() const { return errors_; }

private:
    void Expected(const std::string& path, const char* what, const platform::Json::Node& n) {
        errors_.push_back({path, std::string("expected ") + what + ", found " + platform::Json::Node::KindName(n.kind())});
    }

    bool requireKeys_;
    std::vector<ValueError> errors_;
};

}  // namespace contentcheck
