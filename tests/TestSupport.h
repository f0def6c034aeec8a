/*
 * Support for tests that need quiet logs, a steady clock or files of their own. LogCapture gathers
 * messages through a listener for as long as it lives. RuntimeTest declares it ahead of the
 * runtime, so it is built first and destroyed last and also hears the runtime shut down.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace testing_support {

// Collects what the log says while a test runs (and keeps stderr quiet).
class LogCapture {
public:
    LogCapture() {
        platform::Debug::SetPrintEnabled(false);
        // The listener captures `this`, so the object must stay where it was built until the
        // destructor removes the listener.
        id_ = platform::Debug::logMessageReceived().AddListener(
            [this](const platform::LogMessage& m) { messages.push_back(m); });
    }
    ~LogCapture() {
        platform::Debug::logMessageReceived().RemoveListener(id_);
        platform::Debug::SetPrintEnabled(true);
    }
    bool Contains(platform::LogType type, const std::string& part) const {
        for (auto& m : messages)
            if (m.type == type && m.message.find(part) != std::string::npos) return true;
        return false;
    }
    int Count(platform::LogType type) const {
        int n = 0;
        for (auto& m : messages) n += m.type == type;
        return n;
    }
    std::vector<platform::LogMessage> messages;

private:
    platform::ListenerId id_ = 0;
};

// A fresh runtime on the fixed 1/60 s clock for each test.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() { rt.UseFixedClock(1.0 / 60.0); }
    LogCapture log;
    platform::Runtime rt;
};

// A temporary folder removed after the test.
class TempDir {
public:
    TempDir() {
        auto base = std::filesystem::temp_directory_path() / "qm-test-XXXXXX";
        std::string tmpl = base.string();
        // mkdtemp writes the unique name over the X's in this buffer, hence the mutable copy.
        char* made = mkdtemp(tmpl.data());
        path = made ? made : tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // Removal needs owner rights that a test may have taken away. The error_code overloads
        // keep the destructor from throwing.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

}  // namespace testing_support
