#pragma once

// The guide's scenes by build index: apps/guide/main.cpp puts each builder at
// its index, and screens load scenes by these names, so the list and the
// screens cannot drift apart.
namespace app {

struct GuideScene {
    static constexpr int Splash = 0;
    static constexpr int Main = 1;
    static constexpr int CameraCode = 2;
    static constexpr int StickerCamera = 3;
    static constexpr int Feedback = 4;
    static constexpr int Count = 5;
};

}  // namespace app
