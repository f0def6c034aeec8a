#pragma once

#include <string>
#include <vector>

namespace app {

// The tapestry map's pictures as the content's "Map/Map.json" lays them out.
struct MapTile {
    std::string image;
    float x = 0, y = 0, width = 0, height = 0;
    template <class F> void Fields(F& f) {
        f("image", image);
        f("x", x);
        f("y", y);
        f("width", width);
        f("height", height);
    }
};

struct MapLayout {
    float pixelsPerUnit = 100;
    std::vector<MapTile> tiles;
    template <class F> void Fields(F& f) {
        f("pixelsPerUnit", pixelsPerUnit);
        f("tiles", tiles);
    }
};

}  // namespace app
