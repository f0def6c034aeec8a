// The unattended feedback station; its scenes by index are in app/scenes/StationScenes.h.
#include "app/scenes/FeedbackScene.h"
#include "app/scenes/StationScenes.h"
#include "app/scenes/Templates.h"
#include "app/scenes/TextSizeFlag.h"
#include "platform/host/Launch.h"

int main(int argc, char** argv) {
    platform::AppInfo app;
    app.executable = "quillmoor-station";
    app.productName = "Quillmoor Feedback Station";
    app.summary = "The Quillmoor Tapestry's visitor feedback station.";
    using app::StationScene;
    // Each entry is placed by its StationScene value, so the list must have its full size before
    // the assignments below; a new scene needs an entry here too.
    app.buildList.resize(StationScene::Count);
    app.buildList[StationScene::StationSplash] = {"StationSplash", app::BuildStationSplashScene};
    app.buildList[StationScene::Survey] = {"Survey", app::BuildStationSurveyScene};
    app.flags = {app::TextSizeFlag()};
    app.onStart = [](platform::Runtime&) {
        app::RegisterTemplates();
        // The guide passes true here; the station differs in this argument and registers its
        // templates first, just as the guide does.
        app::UseTextSizeFlag(false);
    };
    return platform::RunApp(app, argc, argv);
}
