#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/wait.h>

#include "TestSupport.h"
#include "platform/Files.h"

namespace testing_support {

// The guide program itself, headless, playing a scripted visit: its data
// folder is dir/data and what it prints goes to dir/out.txt.
class GuideProgramTest : public ::testing::Test {
protected:
    // The exit code, or -1.
    int RunGuide(const std::string& script, const std::string& flags = "") {
        return RunProgram("quillmoor-guide", script, flags);
    }
    // The same with another of the builds ("quillmoor-station").
    int RunProgram(const std::string& program, const std::string& script, const std::string& flags = "") {
        const std::string exe = std::string(QM_BINARY_DIR) + "/bin/" + program;
        if (!platform::Files::Exists(exe)) {
            ADD_FAILURE() << exe << " is not built";
            return -1;
        }
        const std::string file = dir.File("visit.txt");
        EXPECT_TRUE(platform::Files::WriteAllText(file, script));
        std::string cmd = "'" + exe + "' --headless --script '" + file + "' --data-dir '" + dir.File("data") + "'";
        if (!flags.empty()) cmd += " " + flags;
        cmd += " > '" + dir.File("out.txt") + "' 2>&1";
        // The leak checker run at exit under the sanitizers now and then fails
        // inside itself (its tracer faults) after the visit has ended: that is no
        // verdict on the program, so the visit is played once more from the same
        // data folder, and the checker gets to finish.
        namespace fs = std::filesystem;
        const fs::path data = dir.File("data"), before = dir.File("data.before-run");
        std::error_code ec;
        fs::remove_all(before, ec);
        if (fs::exists(data)) fs::copy(data, before, fs::copy_options::recursive, ec);
        for (int attempt = 1;; ++attempt) {
            int status = std::system(cmd.c_str());
            int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (code == 0 || attempt == 2 || !LeakCheckerFailedInside()) return code;
            std::cerr << "[note] the leak checker failed inside itself after " << program
                      << " ended; playing the visit again\n";
            fs::remove_all(data, ec);
            if (fs::exists(before)) fs::copy(before, data, fs::copy_options::recursive, ec);
        }
    }
    bool LeakCheckerFailedInside() const {
        return Output().find("LeakSanitizer has encountered a fatal error") != std::string::npos;
    }
    std::string Output() const { return platform::Files::ReadAllText(dir.File("out.txt")).value_or(""); }

    TempDir dir;
};

}  // namespace testing_support
