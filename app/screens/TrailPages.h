#pragma once

#include <memory>

#include "app/state/TrailData.h"
#include "platform/core/Component.h"

namespace app {

// What the trail list asks of the three trail pages of the main scene. Each
// page is its own screen; the list knows it only through these operations, so
// that it opens a page with a panel record and reopens one after a camera scene.

// The audio trail page.
class AudioTrailPage : public platform::Component {
public:
    // Fills the page with a panel; the page keeps the record.
    virtual void setData(std::shared_ptr<AudioDataAV9> data) = 0;
    virtual void Show() = 0;
    // Shown at once, without its transition.
    virtual void QuickShow() = 0;
};

// The panel trail page.
class PanelTrailPage : public platform::Component {
public:
    virtual void setData(std::shared_ptr<AudioData> data) = 0;
    virtual void Show() = 0;
};

// The kids' trail page: a panel's splash with its clue, and the collectables view.
class KidsTrailPage : public platform::Component {
public:
    virtual void Setdata(std::shared_ptr<KidsTrailData> data) = 0;
    // Rebuilds the collectables menu from the trail.
    virtual void FillCollectableList(const AV11Data& data) = 0;
    virtual void ShowSplash() = 0;
    virtual void QuickShowSplash() = 0;
    virtual void ShowCollectable() = 0;
    virtual void QuickShowCollectable() = 0;
};

}  // namespace app
