/*
 * Draws a frame from the live cameras, renderers and canvases, and can also list the texts on
 * screen as tab-separated notes. A frame places the root canvases, renders cameras with a target
 * texture, then the other cameras in depth order, and lastly the overlay canvases. Within a camera
 * the background comes first, then renderers, then canvases. The notes walk the same sorted
 * canvases without painting, and record what is drawn in paint order to estimate which texts are
 * covered. Formatting and parsing the notes share one fixed column layout and must change
 * together.
 */
#include "platform/scene/draw/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <optional>

#include "platform/scene/draw/DrawContext.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/CanvasWalk.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Renderer.h"
#include "platform/services/render/Painter.h"
#include "platform/services/render/RenderTexture.h"
#include "platform/services/render/Screen.h"

namespace platform {

namespace {

// Canvases that draw on their own: roots, and nested ones that override sorting.
std::vector<Canvas*> DrawnCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::all())
        if ((c->isRootCanvas() || c->overrideSorting) && c->shown()) out.push_back(c);
    // Canvases of equal order keep their order in the list, so overlaps do not flicker between
    // frames while that list is unchanged.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->renderOrder() < b->renderOrder(); });
    return out;
}

// Whether a world canvas may show in a camera's view. Its graphics may reach
// past its rectangle, so the rectangle counts at three times its size; beyond
// that it is not walked (a map holds a labelled canvas per pin, thousands at a
// large exhibition, most of them out of view).
bool NearView(const std::array<Plane, 6>& planes, const Canvas* c) {
    const RectTransform* rt = c->rectTransform();
    // Without a rectangle there is nothing to test, so the canvas counts as visible.
    if (!rt) return true;
    auto corners = rt->GetWorldCorners();
    // Starts from a corner, because an empty box at the origin would stretch the result to world
    // zero.
    Bounds b(corners[0], {});
    for (const Vector3& p : corners) b.Encapsulate(p);
    Vector3 size = b.size();
    // The largest side is used for every axis, so a flat canvas gains depth as well.
    b.Expand(2.0f * std::max({size.x, size.y, size.z}));
    return GeometryUtility::TestPlanesAABB(planes, b);
}

// Each band of rows takes the colour of the sky in the direction through its middle.
void DrawSky(Painter& p, const Camera& cam, Rect pr) {
    constexpr float kBand = 2;
    for (float y = pr.y; y < pr.y + pr.height; y += kBand) {
        // The last band is cut to fit: a height of 5 makes bands of 2, 2 and 1.
        float h = std::min(kBand, pr.y + pr.height - y);
        Ray ray = cam.ScreenPointToRay({pr.x + pr.width * 0.5f, y + h * 0.5f, 0});
        float up = ray.direction.normalized().y;
        // The square root makes the colour change fastest near the horizon: up = 0.25 is already
        // halfway to the sky colour. Below it, the ground colour is reached in full at up = -0.25.
        Color c = up >= 0 ? Color::Lerp(cam.horizonColor, cam.skyColor, std::sqrt(std::min(up, 1.0f)))
                          : Color::Lerp(cam.horizonColor, cam.groundColor, std::min(-up * 4, 1.0f));
        p.FillRect({pr.x, y, pr.width, h}, c);
    }
}

}  // namespace

bool SceneRenderer::drawsOffscreen() const {
    return std::any_of(Camera::allCameras().begin(), Camera::allCameras().end(),
                       [](Camera* c) { return c->targetTexture != nullptr; });
}
void SceneRenderer::DrawCanvas(Painter& painter, Canvas* canvas, const Rect* cameraRect) {
    Camera* cam = canvas->eventCamera();
    // No event camera means overlay: canvas units are taken as screen pixels.
    ScreenMapping mapping = cam ? ScreenMapping(*cam) : ScreenMapping();
    UIDrawContext ctx(painter, mapping);
    CanvasWalker walker(mapping);
    std::optional<Rect> currentClip;
    bool clipSet = false;
    std::optional<Rect> base = cameraRect ? std::optional<Rect>(*cameraRect) : std::nullopt;
    walker.Walk(canvas, [&](const WalkItem& item) {
        if (!item.draw || item.alpha <= 0.0f) return;
        std::optional<Rect> clip = Intersect(base, item.clip);
        // The clip is sent only when it changes. The separate flag makes the first item send it
        // even if it is empty, since currentClip also starts out empty and would look unchanged.
        if (!clipSet || clip != currentClip) {
            painter.SetClip(clip);
            currentClip = clip;
            clipSet = true;
        }
        // One context serves the whole walk, so matrix and alpha are replaced before every Draw.
        ctx.localToWorld = item.graphic->transform()->localToWorldMatrix();
        ctx.alpha = item.alpha;
        item.graphic->Draw(ctx);
    });
    // Lifts the last graphic's clip so that it does not cut off what is drawn next.
    painter.SetClip(std::nullopt);
}

// Canvases are drawn after all renderers, whatever their distance, so a world canvas appears over
// an object standing in front of it.
void SceneRenderer::DrawCamera(Painter& p, Camera* cam, const std::vector<Canvas*>& canvases) {
    Rect pr = cam->pixelRect();
    if (pr.width <= 0 || pr.height <= 0) return;
    p.SetClip(pr);
    // With any other clear flag, the pixels already there stay, so a camera can draw on top of an
    // earlier one.
    if (cam->clearFlags == CameraClearFlags::SolidColor) p.FillRect(pr, cam->backgroundColor);
    if (cam->clearFlags == CameraClearFlags::Skybox) DrawSky(p, *cam, pr);
    WorldDrawContext ctx(p, *cam);
    auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
    Vector3 camPos = cam->transform()->position(), fwd = cam->transform()->forward();
    struct Item {
        Renderer* r;
        float distance;
    };
    std::vector<Item> items;
    for (Renderer* r : Renderer::all()) {
        GameObject* g = r->gameObject();
        // Masking with 31 keeps the shift within the bits of an int; layer 5 tests bit value 32.
        if (!(cam->cullingMask & (1 << (g->layer & 31)))) continue;
        Bounds b = r->bounds();
        if (!GeometryUtility::TestPlanesAABB(planes, b)) continue;
        // Depth along the view direction, not straight-line distance, so objects on a plane facing
        // the camera tie and keep their list order.
        items.push_back({r, Vector3::Dot(b.center - camPos, fwd)});
    }
    // Back to front within the same sorting layer and order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.r->sortingLayer != b.r->sortingLayer) return a.r->sortingLayer < b.r->sortingLayer;
        if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
        return a.distance > b.distance;
    });
    p.SetClip(pr);
    for (const Item& it : items) it.r->Draw(ctx);
    for (Canvas* c : canvases) {
        RenderMode mode = c->rootCanvas()->renderMode;
        if (mode == RenderMode::ScreenSpaceOverlay) continue;
        // A canvas is drawn only by its own event camera, never once per camera.
        if (c->eventCamera() != cam) continue;
        // The culling mask and the view test apply to world-space canvases alone; one attached to
        // a camera's screen skips both.
        if (mode == RenderMode::WorldSpace && !(cam->cullingMask & (1 << (c->gameObject()->layer & 31)))) continue;
        if (mode == RenderMode::WorldSpace && !NearView(planes, c)) continue;
        DrawCanvas(p, c, &pr);
    }
    p.SetClip(std::nullopt);
}

void SceneRenderer::DrawFrame(Painter& p, bool waitForPictures) {
    // Runs before any drawing, because the view tests and the matrices read the canvas transforms.
    for (Canvas* c : Canvas::all()) c->UpdateRootPlacement();

    // Sorts a copy, leaving the shared camera list in its own order.
    std::vector<Camera*> cams(Camera::allCameras().begin(), Camera::allCameras().end());
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Canvas*> canvases = DrawnCanvases();

    // Cameras with a target texture first, so the screen shows this frame's picture of them.
    for (Camera* cam : cams) {
        if (!cam->targetTexture) continue;
        RenderTexture& target = *cam->targetTexture;
        Painter& tp = target.painter();
        tp.SetWaitForPictures(waitForPictures);
        tp.BeginFrame();
        // Starts transparent, so parts the camera does not fill stay see-through in the texture.
        tp.Clear(Color::clear());
        DrawCamera(tp, cam, canvases);
        // Pending drawing has to be finished before the pixels are read back.
        tp.Flush();
        tp.ReadPixels(readBack_);
        // The copy writes as many pixels as were read, so a size mismatch would miss or overrun
        // the texture. In that case the texture keeps its earlier picture.
        if (readBack_.size() == static_cast<size_t>(target.width()) * static_cast<size_t>(target.height())) {
            std::copy(readBack_.begin(), readBack_.end(), target.mutableTopDownPixels());
            target.Apply();
        }
        tp.EndFrame();
    }
    for (Camera* cam : cams)
        if (!cam->targetTexture) DrawCamera(p, cam, canvases);
    // A nested canvas goes by the render mode of its root. No camera rectangle limits overlays,
    // hence the null.
    for (Canvas* c : canvases)
        if (c->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay) DrawCanvas(p, c, nullptr);
}

namespace {

std::optional<Rect> ScreenBoxOf(const Matrix4x4& toWorld, Rect local, const ScreenMapping& mapping) {
    // The limits start inverted so that the first corner sets all four. A rotated rectangle yields
    // the upright box around it.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector2 c : {Vector2{local.xMin(), local.yMin()}, Vector2{local.xMin(), local.yMax()},
                      Vector2{local.xMax(), local.yMin()}, Vector2{local.xMax(), local.yMax()}}) {
        Vector2 s;
        // One corner behind the camera makes the whole box unknown.
        if (!mapping.ToScreen(toWorld.MultiplyPoint3x4({c.x, c.y, 0}), s)) return std::nullopt;
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

std::string Box(const std::optional<Rect>& r) {
    // Four dashes rather than one, so the columns after an absent box keep their places.
    if (!r) return "-\t-\t-\t-";
    // Boxes are written as whole pixels, so parsing gives back rounded values.
    auto n = [](float v) { return std::to_string(std::lround(v)); };
    return n(r->xMin()) + "\t" + n(r->yMin()) + "\t" + n(r->xMax()) + "\t" + n(r->yMax());
}

}  // namespace

// An absent clip means no limit, but an absent inked box means there is nothing to show, so that
// is checked first.
std::optional<Rect> SceneRenderer::TextNote::shown() const { return inked ? Intersect(inked, clip) : std::nullopt; }

// Works in two passes. The walk records each visible graphic in paint order and makes a note for
// each text on screen; the second pass then weighs every text against the graphics painted after
// it.
std::vector<SceneRenderer::TextNote> SceneRenderer::TextNotes() {
    struct Drawn {
        std::optional<Rect> box;
        float opacity = 0;
        int note = -1;  // texts only
    };
    std::vector<Drawn> drawn;
    std::vector<TextNote> notes;
    std::vector<Canvas*> canvases = DrawnCanvases();
    // The frame draws the cameras' canvases first, then the overlays.
    std::stable_partition(canvases.begin(), canvases.end(),
                          [](Canvas* c) { return c->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay; });
    const Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (Canvas* canvas : canvases) {
        Camera* cam = canvas->eventCamera();
        // DrawCamera would not draw such a canvas either, as it matches no camera.
        if (canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !cam) continue;
        ScreenMapping mapping = cam ? ScreenMapping(*cam) : ScreenMapping();
        // Every text drawn, far-scrolled list items too.
        CanvasWalker walker(mapping, true);
        walker.Walk(canvas, [&](const WalkItem& item) {
            if (!item.draw || item.alpha <= 0.0f) return;
            RectTransform* rt = item.graphic->rectTransform();
            if (!rt) return;
            Matrix4x4 m = item.graphic->transform()->localToWorldMatrix();
            auto* text = dynamic_cast<TextGraphic*>(item.graphic);
            // Other graphics get no note and are kept only as possible covers, with colour alpha
            // and inherited alpha multiplied into one opacity.
            if (!text) {
                drawn.push_back({Intersect(item.clip, ScreenBoxOf(m, rt->rect(), mapping)),
                                 item.graphic->color().a * Mathf::Clamp01(item.alpha), -1});
                return;
            }
            if (text->text().empty()) return;
            const Rect lines = text->linesRect();
            if (lines.width <= 0 || lines.height <= 0) return;
            TextNote note;
            note.inked = ScreenBoxOf(m, lines, mapping);
            // Nothing of it on the screen: not drawn as far as a visitor can tell.
            std::optional<Rect> onScreen = Intersect(Intersect(note.inked, item.clip), screen);
            // A sliver of half a pixel or less in either direction counts as off screen.
            if (!note.inked || !onScreen || onScreen->width <= 0.5f || onScreen->height <= 0.5f) return;
            note.path = text->gameObject()->GetPath();
            Color32 c = Color32::FromColor(text->color());
            c.a = static_cast<uint8_t>(std::lround(c.a * Mathf::Clamp01(item.alpha)));
            note.colour = c;
            note.rect = ScreenBoxOf(m, rt->rect(), mapping);
            note.clip = item.clip;
            if (auto* up = text->transform()->parent() ? dynamic_cast<RectTransform*>(text->transform()->parent()) : nullptr)
                note.parent = ScreenBoxOf(up->localToWorldMatrix(), up->rect(), mapping);
            note.cut = text->layout().truncated;
            note.text = text->text();
            // Tabs and line breaks would split the record, so they become spaces.
            for (char& ch : note.text)
                if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
            // The index is taken before the push below, so it names the note about to be added;
            // the order of these two lines matters.
            drawn.push_back({Intersect(item.clip, note.inked), 0, static_cast<int>(notes.size())});
            notes.push_back(std::move(note));
        });
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].note < 0) continue;
        const std::optional<Rect>& box = drawn[i].box;
        float clear = 1;
        // Only later entries can lie on top. Texts are not counted as covers, and a text without a
        // box stays uncovered.
        for (size_t j = i + 1; j < drawn.size() && box; ++j) {
            const std::optional<Rect>& over = drawn[j].box;
            if (drawn[j].note >= 0 || !over) continue;
            // Negative when the boxes are apart, which the check below filters out.
            float w = std::min(over->xMax(), box->xMax()) - std::max(over->xMin(), box->xMin());
            float h = std::min(over->yMax(), box->yMax()) - std::max(over->yMin(), box->yMin());
            float area = box->width * box->height;
            // Each cover lets through a share of what was left. One of opacity 0.8 over half the
            // text leaves 1 - 0.8 * 0.5 = 0.6, which counts as covered; two of 0.1 over all of it
            // leave 0.81, which does not.
            if (w > 0 && h > 0 && area > 0) clear *= 1 - Mathf::Clamp01(drawn[j].opacity) * std::min(1.0f, w * h / area);
        }
        notes[drawn[i].note].covered = clear < 0.75f;
    }
    return notes;
}

// Columns: path, colour (r g b a, 0-255), the inked box, the text's rectangle,
// the clip (or -), the parent's rectangle (or -) as x0 y0 x1 y1 each, whether
// lines were cut, whether it is covered, then the text.
std::string SceneRenderer::FormatTextNotes(const std::vector<TextNote>& notes) {
    std::string out;
    for (const TextNote& n : notes)
        out += n.path + "\t" + std::to_string(n.colour.r) + "\t" + std::to_string(n.colour.g) + "\t" +
               std::to_string(n.colour.b) + "\t" + std::to_string(n.colour.a) + "\t" + Box(n.inked) + "\t" +
               Box(n.rect) + "\t" + Box(n.clip) + "\t" + Box(n.parent) + "\t" + (n.cut ? "1" : "0") + "\t" +
               (n.covered ? "1" : "0") + "\t" + n.text + "\n";
    return out;
}

std::vector<SceneRenderer::TextNote> SceneRenderer::ParseTextNotes(std::string_view tsv) {
    // One path, four colour values, four boxes of four numbers, two flags and the text: 1 + 4 + 16
    // + 2 + 1 = 24.
    constexpr size_t kColumns = 24;
    std::vector<TextNote> out;
    size_t at = 0;
    while (at < tsv.size()) {
        size_t end = tsv.find('\n', at);
        // The last line may lack its line break.
        if (end == std::string_view::npos) end = tsv.size();
        std::string_view line = tsv.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> f;
        size_t from = 0;
        // Splitting stops after 23 fields, so any further tab stays part of the text.
        for (size_t tab; f.size() + 1 < kColumns && (tab = line.find('\t', from)) != std::string_view::npos; from = tab + 1)
            f.emplace_back(line.substr(from, tab - from));
        f.emplace_back(line.substr(from));
        // Blank lines and lines with too few columns are skipped without a word.
        if (f.size() != kColumns) continue;
        auto box = [&](size_t i) -> std::optional<Rect> {
            // The first field speaks for all four, as Box writes either four dashes or four
            // numbers. Other fields must be numeric, because std::stof throws on anything else.
            if (f[i] == "-") return std::nullopt;
            return Rect::MinMaxRect(std::stof(f[i]), std::stof(f[i + 1]), std::stof(f[i + 2]), std::stof(f[i + 3]));
        };
        TextNote n;
        n.path = f[0];
        // Out-of-range values are clamped before narrowing, so 300 becomes 255 instead of wrapping
        // to 44.
        auto byte = [&](size_t i) { return static_cast<uint8_t>(std::clamp(std::stoi(f[i]), 0, 255)); };
        n.colour = Color32{byte(1), byte(2), byte(3), byte(4)};
        n.inked = box(5);
        n.rect = box(9);
        n.clip = box(13);
        n.parent = box(17);
        n.cut = f[21] == "1";
        n.covered = f[22] == "1";
        n.text = f[23];
        out.push_back(std::move(n));
    }
    return out;
}

std::string SceneRenderer::CaptureNotes() { return FormatTextNotes(TextNotes()); }

}  // namespace platform
