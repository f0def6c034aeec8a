#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Time.h"

namespace animation_test {

// A plain host for frame tasks, with hooks into its frame calls.
class Host : public platform::Component {
public:
    std::function<void()> onUpdate;
    std::function<void()> onLateUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

// Records what ran and on which frame after Begin() ("@0" = inside the starting call).
class Journal {
public:
    void Begin() {
        start_ = platform::Time::frameCount();
        entries.clear();
    }
    void Add(const std::string& what) {
        entries.push_back(what + "@" + std::to_string(platform::Time::frameCount() - start_));
    }
    void AddValue(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3g", v);
        Add(buf);
    }
    std::function<void()> Note(std::string what) {
        return [this, what] { Add(what); };
    }
    std::function<void(float)> Values() {
        return [this](float v) { AddValue(v); };
    }
    std::vector<std::string> entries;

private:
    uint64_t start_ = 0;
};

}  // namespace animation_test
