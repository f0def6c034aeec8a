// The unattended feedback station: station splash 0, survey 1.
#include "app/scenes/FeedbackScene.h"
#include "app/scenes/Templates.h"
#include "platform/host/Launch.h"

int main(int argc, char** argv) {
    platform::AppInfo app;
    app.executable = "quillmoor-station";
    app.productName = "Quillmoor Feedback Station";
    app.summary = "The Quillmoor Tapestry's visitor feedback station.";
    app.buildList = {
        {"StationSplash", app::BuildStationSplashScene},
        {"Survey", app::BuildStationSurveyScene},
    };
    app.onStart = [](platform::Runtime&) { app::RegisterTemplates(); };
    return platform::RunApp(app, argc, argv);
}
