// The visitor guide; its scenes by index are in app/scenes/GuideScenes.h.
#include "app/downloads/ContentUpdate.h"
#include "app/network/ServerCheck.h"
#include "app/scenes/CameraScenes.h"
#include "app/scenes/DeveloperConsole.h"
#include "app/scenes/FeedbackScene.h"
#include "app/scenes/GuideScenes.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/SplashScene.h"
#include "app/scenes/Templates.h"
#include "app/scenes/TextSizeFlag.h"
#include "app/state/AppData.h"
#include "platform/host/Launch.h"

int main(int argc, char** argv) {
    // The variable shares its name with the namespace, which is fine: a name before `::` is looked
    // up only among namespaces and types, so `app::` still means the namespace.
    platform::AppInfo app;
    app.executable = "quillmoor-guide";
    app.productName = "Quillmoor Guide";
    app.summary = "The visitor guide to the Quillmoor Tapestry.";
    using app::GuideScene;
    // Sized first and then filled by index, so a scene's position is its GuideScene value whatever
    // the order of these lines. A scene added to the enum needs its own line here, or its entry
    // stays empty.
    app.buildList.resize(GuideScene::Count);
    app.buildList[GuideScene::Splash] = {"Splash", app::BuildSplashScene};
    app.buildList[GuideScene::Main] = {"Main", app::BuildMainScene};
    app.buildList[GuideScene::CameraCode] = {"CameraCode", app::BuildCameraCodeScene};
    app.buildList[GuideScene::StickerCamera] = {"StickerCamera", app::BuildStickerCameraScene};
    app.buildList[GuideScene::Feedback] = {"Feedback", app::BuildFeedbackScene};
    app.flags = {{app::ServerCheck::kFlag, "",
                  "ask the exhibition server in the settings whether it answers, print its answer and exit (0 when it does)"},
                 app::TextSizeFlag()};
    app.onStart = [](platform::Runtime&) {
        // Before anything reads the content: an update downloaded by an earlier run.
        app::ContentUpdate::UseActiveContent();
        app::RegisterTemplates();
        // The visitor's settings (look, motion) before the first scene is built.
        app::AppData::Data();
        app::UseTextSizeFlag(true);
        app::AddDeveloperConsoleIfSet();
        // The updater is added only when the server check was not asked for, so a run made for the
        // check does not start it as well.
        if (!app::ServerCheck::AddIfAsked()) app::ContentUpdater::AddIfEnabled();
    };
    return platform::RunApp(app, argc, argv);
}
