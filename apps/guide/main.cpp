// The visitor guide: splash 0, main 1, camera code 2, sticker camera 3, feedback 4.
#include "platform/Launch.h"

int main(int argc, char** argv) {
    platform::AppInfo app;
    app.executable = "quillmoor-guide";
    app.productName = "Quillmoor Guide";
    app.summary = "The visitor guide to the Quillmoor Tapestry.";
    // Scenes are filled in as their builders land; an empty slot is reported by the loader.
    app.buildList = {
        {"Splash", nullptr},
        {"Main", nullptr},
        {"CameraCode", nullptr},
        {"StickerCamera", nullptr},
        {"Feedback", nullptr},
    };
    return platform::RunApp(app, argc, argv);
}
