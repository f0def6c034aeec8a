#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "TestSupport.h"
#include "platform/core/Files.h"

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
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const { return platform::Files::ReadAllText(dir.File("out.txt")).value_or(""); }

    TempDir dir;
};

}  // namespace testing_support
