// A UI frame with 500 images and 200 labels, next to drawing the same number of
// quads straight into the painter; and the layout of a 200-item vertical list,
// next to writing the same 200 rectangles by hand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/render/Painter.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/ui/UISystem.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
// Zero means the baseline has not run, for instance when a filter leaves it out; the ratio is then
// not reported, which also avoids dividing by zero.
double g_directQuadsNs = 0;
double g_handLayoutNs = 0;

// Call this right after the timed loop: it reads the clock itself, so any work placed between the
// loop and the call would be counted, and the iteration count is complete only once the loop has
// ended.
double NsPerIteration(Clock::time_point start, const benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

// A 64 x 64 gradient; the largest channel value is 63 * 4 = 252, so the casts to eight bits never
// wrap.
std::shared_ptr<Sprite> TestSprite() {
    auto t = Texture2D::Create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) t->SetPixel32(x, y, Color32(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 200, 255));
    t->Apply();
    return Sprite::FromTexture(t);
}

// Where the i-th of n elements goes on a 1080 x 1920 canvas.
Vector2 GridPosition(int i, int columns) {
    // The row comes from integer division, so it steps only when a line is full. With 20 columns,
    // element 45 is in column 5 of row 2, at x = -500 + 250 = -250 and y = 900 - 144 = 756. Both
    // 500 elements in 20 columns and 200 in 8 fill exactly 25 rows.
    return {-500.0f + (i % columns) * 1000.0f / columns, 900.0f - (i / columns) * 1800.0f / 25.0f};
}

void BM_FrameBaselineDirectQuads(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    auto painter = Painter::CreateOffscreen(540, 960);
    auto sprite = TestSprite();
    // 500 image quads and, for the labels, one glyph-sized quad per visible
    // character of "Label <i>", as the labels draw (6 to 8 each).
    std::vector<ScreenVertex> v;
    std::vector<int> idx;
    auto quad = [&](float x, float y, float w, float h) {
        // The index of the quad's first corner, taken before the four are added; the two triangles
        // share the diagonal from b to b + 2.
        int b = static_cast<int>(v.size());
        v.push_back({x, y + h, 0, 1, Color32(255, 255, 255, 255)});
        v.push_back({x + w, y + h, 1, 1, Color32(255, 255, 255, 255)});
        v.push_back({x + w, y, 1, 0, Color32(255, 255, 255, 255)});
        v.push_back({x, y, 0, 0, Color32(255, 255, 255, 255)});
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    };
    for (int i = 0; i < 500; ++i) {
        Vector2 p = GridPosition(i, 20);
        // Canvas units, measured from the centre, become pixels of the 540 x 960 target at half
        // scale: element 0 at (-500, 900) lands at (20, 930), and a 40-unit image becomes 20
        // pixels wide.
        quad(270 + p.x * 0.5f, 480 + p.y * 0.5f, 20, 20);
    }
    for (int i = 0; i < 200; ++i)
        for (int k = 0; k < 5 + static_cast<int>(std::to_string(i).size()); ++k) {
            Vector2 p = GridPosition(i, 8);
            quad(270 + p.x * 0.5f + k * 5, 480 + p.y * 0.5f, 5, 9);
        }
    // The geometry is complete by now, 500 + 1490 = 1990 quads, so the loop times only handing it
    // over and drawing it.
    auto start = Clock::now();
    for (auto _ : state) {
        painter->BeginFrame();
        painter->Clear(Color::black());
        painter->DrawTriangles(sprite->texture(), 0, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
        painter->Flush();
        painter->EndFrame();
    }
    // The library may call this function several times while it settles on an iteration count;
    // each call overwrites the figure, so the last one stands.
    g_directQuadsNs = NsPerIteration(start, state);
    state.SetItemsProcessed(state.iterations() * 700);
}

void BM_FrameWith500ImagesAnd200Labels(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    rt.AddSubsystem(std::make_unique<UISystem>());
    // The same target size as the baseline's painter, so both fill a comparable number of pixels.
    RenderSystem* render = rt.AddSubsystem(RenderSystem::CreateHeadless(std::make_unique<SceneRenderer>(), 540, 960));
    RectTransform* root = CreateUIObject("Canvas");
    root->gameObject()->AddComponent<Canvas>();
    auto sprite = TestSprite();
    for (int i = 0; i < 500; ++i) {
        RectTransform* r = CreateUIObject("Image", root->gameObject());
        r->SetSizeDelta({40, 40});
        r->SetAnchoredPosition(GridPosition(i, 20));
        r->gameObject()->AddComponent<Image>()->SetSprite(sprite);
    }
    for (int i = 0; i < 200; ++i) {
        RectTransform* r = CreateUIObject("Label", root->gameObject());
        r->SetSizeDelta({120, 30});
        // The baseline leaves out this shift of 30 units; it moves the labels without changing how
        // many quads they need.
        r->SetAnchoredPosition(GridPosition(i, 8) + Vector2(0, -30));
        auto* label = r->gameObject()->AddComponent<RichTextLabel>();
        label->SetFontSize(20);
        label->SetText("Label <b>" + std::to_string(i) + "</b>");
    }
    // One frame before the clock starts keeps first-time work out of the measurement.
    rt.Step();
    auto start = Clock::now();
    for (auto _ : state) {
        // A still frame is not drawn again; measure the drawing itself.
        render->Invalidate();
        rt.Step();
    }
    if (g_directQuadsNs > 0) state.counters["ratio_to_direct_quads"] = NsPerIteration(start, state) / g_directQuadsNs;
    state.SetItemsProcessed(state.iterations() * 700);
}

// Plain pointers to the built objects; the struct frees none of them.
struct List {
    RectTransform* content = nullptr;
    VerticalLayoutGroup* group = nullptr;
    std::vector<RectTransform*> items;
};

// Builds the list that all three layout benchmarks use. Its spacing, padding, width and item
// heights are repeated as literals in the hand-written baseline, so change both together.
List MakeList(int n) {
    List l;
    l.content = CreateUIObject("Content");
    l.content->SetSizeDelta({1000, 0});
    l.group = l.content->gameObject()->AddComponent<VerticalLayoutGroup>();
    l.group->spacing = 10;
    l.group->padding = {10, 10, 10, 10};
    l.group->childForceExpandHeight = false;
    l.content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < n; ++i) {
        RectTransform* item = CreateUIObject("Item", l.content->gameObject());
        // Heights cycle through 60, 80 and 100, so positions cannot be had by multiplying one
        // fixed height.
        item->gameObject()->AddComponent<LayoutElement>()->preferredHeightValue = 60.0f + (i % 3) * 20.0f;
        l.items.push_back(item);
    }
    return l;
}

void BM_LayoutBaselineHandWritten(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    List l = MakeList(static_cast<int>(state.range(0)));
    auto start = Clock::now();
    for (auto _ : state) {
        float y = 10;
        for (size_t i = 0; i < l.items.size(); ++i) {
            float h = 60.0f + (i % 3) * 20.0f;
            // 980 is the content width of 1000 less the padding of 10 on either side.
            l.items[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 980);
            l.items[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, y, h);
            y += h + 10;
        }
        // y already includes the bottom padding, as the last item's added 10. For 200 items it is
        // 10 + 15980 + 2000 = 17990, equal to heights, 199 gaps and both paddings.
        l.content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, y);
    }
    g_handLayoutNs = NsPerIteration(start, state);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LayoutVerticalList(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    List l = MakeList(static_cast<int>(state.range(0)));
    auto start = Clock::now();
    for (auto _ : state) LayoutRebuilder::ForceRebuildLayoutImmediate(l.content);
    if (g_handLayoutNs > 0) state.counters["ratio_to_hand_written"] = NsPerIteration(start, state) / g_handLayoutNs;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The per-frame pass over a list whose layout has not changed (measures, writes nothing).
void BM_LayoutPassUnchanged(benchmark::State& state) {
    Debug::SetPrintEnabled(false);
    Runtime rt;
    List l = MakeList(static_cast<int>(state.range(0)));
    // Settles the new list first, so that the timed passes find nothing to change.
    LayoutRebuilder::RunPass();
    auto start = Clock::now();
    for (auto _ : state) LayoutRebuilder::RunPass();
    if (g_handLayoutNs > 0) state.counters["ratio_to_hand_written"] = NsPerIteration(start, state) / g_handLayoutNs;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baselines first: each ratio uses the baseline just measured.
BENCHMARK(BM_FrameBaselineDirectQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWith500ImagesAnd200Labels)->Unit(benchmark::kMillisecond);
// The stored baseline is a single number with no list size attached, so all three layout
// benchmarks need the same argument for their ratios to mean anything.
BENCHMARK(BM_LayoutBaselineHandWritten)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutVerticalList)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutPassUnchanged)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
