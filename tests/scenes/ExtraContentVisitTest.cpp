/*
 * Runs the guide program against a live exhibition server and follows one extra file from the list
 * through confirmation, download and mark to its deletion. SetUp fills the server's folder, starts
 * the server and builds a content folder whose settings name that server's address. Visit wraps a
 * test's steps in the taps that lead to the page. The two visits share one data folder, so the
 * second begins with what the first one saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "ExhibitionServer.h"
#include "GuideProgram.h"
#include "platform/core/Files.h"

namespace {

namespace fs = std::filesystem;

// The guide against the exhibition server, with a content folder of extra
// files: the corner menu's page lists them, downloads one and deletes it again.
class ExtraContentVisitTest : public testing_support::GuideProgramTest {
protected:
    void SetUp() override {
        // The 7 is the project id that the progress file gives for these files.
        const std::string extra = serverData.path + "/content/7/extra/";
        ASSERT_TRUE(platform::Files::CreateDirectories(extra));
        // Sizes and fill letters differ, so a saved copy can be told from the others by its
        // contents alone.
        ASSERT_TRUE(platform::Files::WriteAllText(extra + "Heron detail.png", std::string(3000, 'h')));
        ASSERT_TRUE(platform::Files::WriteAllText(extra + "Curator's welcome.ogg", std::string(5000, 'c')));
        ASSERT_TRUE(platform::Files::WriteAllText(extra + "Linen <i>weave.png", std::string(100, 'l')));
        // Started before the settings are written, because they need the address this server
        // answers on.
        server = std::make_unique<testing_support::ExhibitionServer>(serverData.path);
        ASSERT_TRUE(server->built()) << "quillmoor-server is not built";
        ASSERT_FALSE(server->base().empty()) << server->Log();
        // The sample exhibition, with its settings pointing at this server.
        const std::string sample = std::string(QM_SOURCE_DIR) + "/content";
        content = dir.File("content");
        fs::create_directories(content);
        // The settings are left out of the links: writing them through a link would change the
        // sample itself.
        for (auto& e : fs::directory_iterator(sample))
            if (e.path().filename() != "settings.json") fs::create_symlink(e.path(), content + "/" + e.path().filename().string());
        std::string settings = platform::Files::ReadAllText(sample + "/settings.json").value_or("");
        // The dots are escaped because a bare dot in a regex matches any character. Text without
        // this exact address comes back unchanged.
        settings = std::regex_replace(settings, std::regex("http://127\\.0\\.0\\.1:3000"), server->base());
        ASSERT_TRUE(platform::Files::WriteAllText(content + "/settings.json", settings));
    }
    // `steps` must end in a newline, since "quit" is joined straight onto it.
    int Visit(const std::string& steps) {
        return RunGuide("wait 0.9\ntap SplashCanvas/StartButton\nwait 6\n"
                        "tap MainCanvas/SideMenu/MenuButton\nwait 1\n"
                        "tap MainCanvas/SideMenu/Panel/Items/List/Rows/ExtraContent\nwait 2\n" +
                            steps + "quit\n",
                        "--content '" + content + "'");
    }
    // A missing file reads as "<no file>", which then shows in the failure message.
    std::string Progress() const {
        return platform::Files::ReadAllText(dir.File("data/UserProgress.json")).value_or("<no file>");
    }

    testing_support::TempDir serverData;
    std::unique_ptr<testing_support::ExhibitionServer> server;
    std::string content;
};

const std::string kPage = "MainCanvas/SideMenu/ExtraContent/";

TEST_F(ExtraContentVisitTest, ListConfirmDownloadMarkAndDelete) {
    ASSERT_EQ(Visit("expect " + kPage + "Files/Viewport/Entries/File(Clone) active\n"
                    "expect " + kPage + "Files/Viewport/Entries/File(Clone)/Mark inactive\n"
                    "tap " + kPage + "Files/Viewport/Entries/File(Clone)\nwait 0.5\n"
                    "tap " + kPage + "Download\nwait 1\n"
                    "expect " + kPage + "ConfirmPrompt/Content/Card/Yes active\n"
                    "tap " + kPage + "ConfirmPrompt/Content/Card/Yes\nwait 3\n"
                    "expect " + kPage + "ProgressPrompt/Content/Card/Done active\n"
                    "tap " + kPage + "ProgressPrompt/Content/Card/Done\nwait 1\n"
                    "expect " + kPage + "Files/Viewport/Entries/File(Clone)/Mark active\n"),
              0)
        << Output();
    // The first file in the server's order, saved and marked.
    const std::string saved = dir.File("data/cloud_assets/extra/Curator's welcome.ogg");
    // A missing file gives an empty optional, which equals no string, so this checks both that the
    // file exists and that it holds the 5000 bytes from SetUp.
    EXPECT_EQ(platform::Files::ReadAllText(saved), std::string(5000, 'c'));
    EXPECT_NE(Progress().find("\"downloaded\":true,\"local_filepath\":\""), std::string::npos) << Progress();
    // The neighbour in the list must not be marked along with the tapped file. The match relies on
    // the order of the keys and on JSON written without spaces.
    EXPECT_EQ(Progress().find("Heron detail.png\",\"filetype\":\"image/png\",\"project_id\":7,\"downloaded\":true"),
              std::string::npos);

    // A new run of the program, so the mark it expects first can come only from what was saved.
    ASSERT_EQ(Visit("expect " + kPage + "Files/Viewport/Entries/File(Clone)/Mark active\n"
                    "tap " + kPage + "Delete\nwait 1\n"
                    "tap " + kPage + "ConfirmPrompt/Content/Card/Yes\nwait 1\n"
                    "expect " + kPage + "Files/Viewport/Entries/File(Clone)/Mark inactive\n"),
              0)
        << Output();
    EXPECT_FALSE(platform::Files::Exists(saved));
    // After the deletion the path is the word "null" in quotes, not a JSON null.
    EXPECT_NE(Progress().find("\"downloaded\":false,\"local_filepath\":\"null\""), std::string::npos) << Progress();
}

}  // namespace
