// The toolkit gallery: one scene per family of toolkit components that no
// guide scene uses (the order is app::gallery::Scenes()).
#include "app/scenes/Templates.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "platform/host/Launch.h"

int main(int argc, char** argv) {
    platform::AppInfo app;
    app.executable = "quillmoor-toolkit-gallery";
    app.productName = "Quillmoor Toolkit Gallery";
    app.summary = "The guide's toolkit components, one scene each, with the exhibition's pictures.";
    for (const auto& scene : app::gallery::Scenes()) app.buildList.push_back({scene.name, scene.build});
    app.onStart = [](platform::Runtime&) { app::RegisterTemplates(); };
    return platform::RunApp(app, argc, argv);
}
