/*
 * The fixture writes a settings.json into a temporary folder and makes that folder the content
 * path, so the test can ask app::AddDeveloperConsoleIfSet what it does with a given setting. Where
 * a console is made, an error logged afterwards has to turn up in the console's own text.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/scenes/DeveloperConsole.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/core/KConsole.h"

namespace {

class DeveloperConsoleTest : public testing_support::RuntimeTest {
protected:
    DeveloperConsoleTest() : previous(platform::Application::contentPath()) {}
    // The content path belongs to the whole process, so the old one is put back for the tests that
    // follow.
    ~DeveloperConsoleTest() override { platform::Application::SetContentPath(previous); }
    void Settings(const std::string& json) {
        ASSERT_TRUE(platform::Files::WriteAllText(dir.File("settings.json"), json));
        platform::Application::SetContentPath(dir.path);
    }
    std::string previous;
    testing_support::TempDir dir;
};

TEST_F(DeveloperConsoleTest, TheSettingSwitchesTheConsoleOnOverEveryScene) {
    struct Case {
        const char* json;
        bool made;
    };
    // The last case has no such key at all, which must count as off.
    const Case cases[] = {
        {R"({"developerConsole": true})", true},
        {R"({"developerConsole": false})", false},
        {R"({"idle": 3})", false},
    };
    for (const Case& c : cases) {
        Settings(c.json);
        EXPECT_EQ(app::AddDeveloperConsoleIfSet(), c.made) << c.json;
        auto* console = rt.FindObjectOfType<Kest::DeveloperTools::Console::KConsole>();
        EXPECT_EQ(console != nullptr, c.made) << c.json;
        if (!console) continue;
        platform::Debug::LogError("Upload failed");
        EXPECT_NE(console->consoleOutput->text().find("Upload failed"), std::string::npos);
        // Removed at once: the next case expects no console and would otherwise find this one.
        platform::Object::DestroyImmediate(console->gameObject());
    }
}

}  // namespace
