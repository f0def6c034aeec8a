#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/scene/draw/SceneRenderer.h"

namespace screens_test {

using TextNote = platform::SceneRenderer::TextNote;

// What is wrong with the texts one frame shows, a line each: lines cut for want
// of room, a text running out of its parent's rectangle or off the screen, and
// two texts over each other. Texts covered by what is drawn after them or all
// but transparent are not shown, so not judged. Boxes are measured with a pixel
// of slack for rounding.
inline std::string TextLayoutFaults(const std::vector<TextNote>& notes, float screenWidth, float screenHeight) {
    constexpr float kSlack = 1.5f;
    std::vector<const TextNote*> shown;
    for (const TextNote& n : notes) {
        auto box = n.shown();
        if (n.covered || n.colour.a <= 5 || !box || box->width < 1 || box->height < 1) continue;
        shown.push_back(&n);
    }
    std::ostringstream out;
    auto name = [](const TextNote& n) { return n.path + " \"" + n.text.substr(0, 40) + "\""; };
    auto at = [](const platform::Rect& r) {
        std::ostringstream s;
        s << r.xMin() << "," << r.yMin() << " - " << r.xMax() << "," << r.yMax();
        return s.str();
    };
    auto inside = [&](const platform::Rect& a, const platform::Rect& b) {
        return a.xMin() >= b.xMin() - kSlack && a.yMin() >= b.yMin() - kSlack && a.xMax() <= b.xMax() + kSlack &&
               a.yMax() <= b.yMax() + kSlack;
    };
    const platform::Rect screen{0, 0, screenWidth, screenHeight};
    for (size_t i = 0; i < shown.size(); ++i) {
        const TextNote& t = *shown[i];
        const platform::Rect a = *t.shown();
        if (t.cut) out << "cut: " << name(t) << "\n";
        if (!inside(a, screen)) out << "off the screen: " << name(t) << " at " << at(a) << "\n";
        // A parent with no area only places its children.
        if (t.parent && t.parent->width >= 1 && t.parent->height >= 1 && !inside(*t.inked, *t.parent))
            out << "out of its parent: " << name(t) << " at " << at(*t.inked) << " in " << at(*t.parent) << "\n";
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const platform::Rect b = *shown[j]->shown();
            const float ox = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
            const float oy = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
            if (ox > kSlack && oy > kSlack) out << "overlap: " << name(t) << " and " << name(*shown[j]) << "\n";
        }
    }
    return out.str();
}

}  // namespace screens_test
