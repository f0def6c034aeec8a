// The visitor guide: splash 0, main 1, camera code 2, sticker camera 3, feedback 4.
#include "app/downloads/ContentUpdate.h"
#include "app/network/ServerCheck.h"
#include "app/scenes/CameraScenes.h"
#include "app/scenes/DeveloperConsole.h"
#include "app/scenes/FeedbackScene.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/SplashScene.h"
#include "app/scenes/Templates.h"
#include "app/state/AppData.h"
#include "platform/host/Launch.h"

int main(int argc, char** argv) {
    platform::AppInfo app;
    app.executable = "quillmoor-guide";
    app.productName = "Quillmoor Guide";
    app.summary = "The visitor guide to the Quillmoor Tapestry.";
    app.buildList = {
        {"Splash", app::BuildSplashScene},
        {"Main", app::BuildMainScene},
        {"CameraCode", app::BuildCameraCodeScene},
        {"StickerCamera", app::BuildStickerCameraScene},
        {"Feedback", app::BuildFeedbackScene},
    };
    app.flags = {{app::ServerCheck::kFlag, "",
                  "ask the exhibition server in the settings whether it answers, print its answer and exit (0 when it does)"}};
    app.onStart = [](platform::Runtime&) {
        // Before anything reads the content: an update downloaded by an earlier run.
        app::ContentUpdate::UseActiveContent();
        app::RegisterTemplates();
        // The visitor's settings (look, motion) before the first scene is built.
        app::AppData::Data();
        app::AddDeveloperConsoleIfSet();
        if (!app::ServerCheck::AddIfAsked()) app::ContentUpdater::AddIfEnabled();
    };
    return platform::RunApp(app, argc, argv);
}
