/*
 * Moves a keyboard focus through the controls of the current screen, draws a ring around it and
 * mirrors the same controls to the screen reader. Everything rests on one list of reachable
 * controls, worked out afresh from the live scene at each call, so nothing has to register or
 * unregister. In a frame, Update first trades presses and focus with the reader, then lets a
 * pointer clear the focus or a key move or press it; LateUpdate places the ring afterwards. The
 * focused control is the state they share, and it is dropped once it leaves the list.
 */
#include "app/scenes/FocusKeys.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/scenes/BackKey.h"
#include "app/scenes/ClickAction.h"
#include "app/scenes/SceneStyle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/services/input/Input.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/RectTransformUtility.h"
#include "platform/scene/ui/CanvasGroup.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_RadioButton.h"

namespace app {

namespace st = scene_style;
using platform::GameObject;
using platform::Input;
using platform::KeyCode;
using platform::Vector2;

namespace {

// Must stay above the sorting order of every canvas the ring has to show over.
constexpr int kRingSortingOrder = 1000;
constexpr float kRingWidth = 6;  // reference pixels, each of the two bands
constexpr float kRowTolerance = 24;  // screen pixels: centres this close in height are one row

// The first of these components found decides alone: a disabled button makes the object
// unpressable even if it also has a working ClickAction. Press tests them in the same order, so
// the component judged here is the one that gets pressed.
bool Pressable(GameObject* g) {
    if (auto* b = g->GetComponent<Kest::KUI_TButton>()) return b->interactable && b->isActiveAndEnabled();
    if (auto* b = g->GetComponent<Kest::KUI_Button>()) return b->interactable && b->isActiveAndEnabled();
    if (auto* c = g->GetComponent<ClickAction>()) return c->isActiveAndEnabled();
    if (auto* r = g->GetComponent<Kest::KUI_RadioButton>()) return r->interactable && r->isActiveAndEnabled();
    return false;
}

// A layer over the whole screen (a dimmed background that closes a menu) is not a control to visit.
bool CoversTheScreen(GameObject* g) {
    auto* rt = g->GetComponent<platform::RectTransform>();
    // Without a rectangle there is nowhere to put the ring, so the object is treated like a layer
    // and left out.
    if (!rt) return true;
    auto c = rt->GetWorldCorners();
    // Corners run bottom left, top left, top right, bottom right, so 3 and 0 give the width and 1
    // and 0 the height. On a 1080 by 1920 screen the limit is 1,658,880: a 1080 by 1600 panel
    // counts as covering, a 1080 by 1500 one does not.
    const float w = c[3].x - c[0].x, h = c[1].y - c[0].y;
    return w * h > 0.8f * static_cast<float>(platform::Screen::width()) * static_cast<float>(platform::Screen::height());
}

// The box `g` covers on the screen, from the top left; none when it has no UI rectangle.
std::optional<platform::ScreenReaderNode> ScreenBox(GameObject* g) {
    auto* rt = dynamic_cast<platform::RectTransform*>(g->transform());
    platform::Canvas* canvas = g->GetComponentInParent<platform::Canvas>(true);
    if (!rt || !canvas) return std::nullopt;
    // Passing the canvas's own camera lets the conversion suit canvases drawn through a camera as
    // well.
    platform::Camera* cam = canvas->eventCamera();
    auto c = rt->GetWorldCorners();
    const Vector2 a = platform::RectTransformUtility::WorldToScreenPoint(cam, c[0]);
    const Vector2 b = platform::RectTransformUtility::WorldToScreenPoint(cam, c[2]);
    platform::ScreenReaderNode n;
    n.id = g->GetInstanceID();
    // Taking the minimum and absolute differences gives a proper box whichever of the two opposite
    // corners ends up left or lower.
    n.x = std::min(a.x, b.x);
    n.width = std::abs(b.x - a.x);
    n.height = std::abs(b.y - a.y);
    // Screen y runs upward but the reader's boxes count down from the top. On a 1920 high screen,
    // a box from 1700 to 1800 gets y = 1920 - 1800 = 120.
    n.y = static_cast<float>(platform::Screen::height()) - std::max(a.y, b.y);
    return n;
}

// Only the centre counts, so a box partly over the edge still passes. At a width of 1080, a centre
// at 1079.5 is on screen and one at 1080 is not.
bool OnScreen(const platform::ScreenReaderNode& n) {
    const float cx = n.x + n.width / 2, cy = n.y + n.height / 2;
    return cx >= 0 && cy >= 0 && cx < static_cast<float>(platform::Screen::width()) &&
           cy < static_cast<float>(platform::Screen::height());
}

// What a control says when it has no description of its own: its first text.
std::string TextOf(GameObject* g) {
    // Markup tags are dropped and line breaks become spaces: "<b>Send</b>", a break and "now" give
    // "Send now".
    for (auto* t : g->GetComponentsInChildren<platform::TextGraphic>()) {
        std::string plain;
        bool tag = false;
        for (char ch : t->text()) {
            if (ch == '<') tag = true;
            else if (ch == '>') tag = false;
            else if (!tag) plain += ch == '\n' ? ' ' : ch;
        }
        // A text that is empty or holds only tags is passed over for the next one; if none is
        // left, the object's name stands in.
        if (!plain.empty()) return plain;
    }
    return g->name();
}

// Turns a role into the word passed on in a reader node. The return after the switch covers a
// value outside the listed roles.
const char* RoleName(platform::AccessibleRole role) {
    switch (role) {
        case platform::AccessibleRole::Button: return "button";
        case platform::AccessibleRole::Slider: return "slider";
        case platform::AccessibleRole::Text: return "text";
        case platform::AccessibleRole::Image: return "img";
        case platform::AccessibleRole::Heading: return "heading";
        case platform::AccessibleRole::Status: return "status";
    }
    return "button";
}

}  // namespace

// Builds the ring once, hidden: a root with its own canvas, a rectangle that is moved and resized,
// and two frames of four bars that stretch with it.
void FocusKeys::Awake() {
    platform::RectTransform* root = platform::CreateUIObject("FocusRing");
    auto* canvas = root->gameObject()->AddComponent<platform::Canvas>();
    canvas->sortingOrder = kRingSortingOrder;
    platform::RectTransform* ring = platform::CreateUIObject("Ring", root->gameObject());
    // Two bands, ink outside and white inside, so the ring shows on linen and on indigo alike.
    const struct {
        const char* name;
        float inset;
        platform::Color colour;
    } bands[] = {{"Outer", -2 * kRingWidth, st::ink}, {"Inner", -kRingWidth, st::white}};
    // Negative insets push a frame outside the control. The outer one starts 12 out and its 6 wide
    // bars reach in to 6; the inner one starts at 6 and reaches the control's edge, so the bands
    // touch without overlapping.
    for (const auto& band : bands) {
        platform::RectTransform* frame = st::Stretched(band.name, ring->gameObject());
        frame->SetOffsetMin({band.inset, band.inset});
        frame->SetOffsetMax({-band.inset, -band.inset});
        const float w = kRingWidth;
        // The rows are the top, bottom, left and right bars. Anchors stretch each along its edge
        // and one offset gives it its thickness inward: the top bar has both y anchors at 1 and
        // runs from -6 to 0.
        const struct {
            Vector2 min, max, offMin, offMax;
        } sides[] = {{{0, 1}, {1, 1}, {0, -w}, {0, 0}},
                     {{0, 0}, {1, 0}, {0, 0}, {0, w}},
                     {{0, 0}, {0, 1}, {0, 0}, {w, 0}},
                     {{1, 0}, {1, 1}, {-w, 0}, {0, 0}}};
        for (const auto& s : sides) {
            platform::RectTransform* bar = platform::CreateUIObject("Side", frame->gameObject());
            bar->SetAnchors(s.min, s.max);
            bar->SetOffsetMin(s.offMin);
            bar->SetOffsetMax(s.offMax);
            auto* img = bar->gameObject()->AddComponent<platform::Image>();
            img->SetColor(band.colour);
            // The ring lies over the control it marks, so it must let presses and the reach test
            // through.
            img->raycastTarget = false;
        }
    }
    // The root is kept for switching the ring on and off, the inner rectangle for moving and
    // sizing it.
    ring_ = root->gameObject();
    ringRect_ = ring;
    root->gameObject()->SetActive(false);
}

// Gathers candidates of all four pressable kinds, keeps those that can really be reached, and
// sorts them by where they are on the screen.
std::vector<GameObject*> FocusKeys::Controls() const {
    std::vector<GameObject*> out;
    struct Found {
        GameObject* g;
        Vector2 centre;
    };
    std::vector<Found> found;
    auto consider = [&](platform::Component* c) {
        GameObject* g = c->gameObject();
        // These checks come before the reach test, so hidden, disabled and screen-wide objects
        // never get that far.
        if (!g->activeInHierarchy() || !Pressable(g) || CoversTheScreen(g)) return;
        auto reached = ReachedAtItsCentre(g);
        if (!reached) return;
        // An object with two pressable components is found once for each, but may take only one
        // stop in the ring.
        for (const Found& f : found)
            if (f.g == g) return;
        found.push_back({g, reached->screenPosition});
    };
    for (auto* b : platform::FindObjectsOfType<Kest::KUI_TButton>()) consider(b);
    for (auto* b : platform::FindObjectsOfType<Kest::KUI_Button>()) consider(b);
    for (auto* b : platform::FindObjectsOfType<ClickAction>()) consider(b);
    for (auto* b : platform::FindObjectsOfType<Kest::KUI_RadioButton>()) consider(b);
    // Reading order: rows from the top of the screen (y up), then from the left.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (std::abs(a.centre.y - b.centre.y) > kRowTolerance) return a.centre.y > b.centre.y;
        return a.centre.x < b.centre.x;
    });
    for (const Found& f : found) out.push_back(f.g);
    return out;
}

void FocusKeys::Move(int step) {
    std::vector<GameObject*> controls = Controls();
    if (controls.empty()) {
        // With nothing to visit, an old focus must not linger, or a later key could press it.
        focused_ = nullptr;
        return;
    }
    auto it = std::find(controls.begin(), controls.end(), focused_.get());
    const int n = static_cast<int>(controls.size());
    // With no focus to start from, the index is chosen so that one step lands at an end: forward
    // from -1 gives the first control, back from 0 gives the last.
    int at = it == controls.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - controls.begin());
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // remainder. Stepping back from 0 among 5: -1 % 5 is -1, plus 5 is 4, the last one.
    at = ((at + step) % n + n) % n;
    focused_ = controls[static_cast<size_t>(at)];
    // Said in the log, so a scripted visit shows its way through the screens.
    const std::string label = platform::Accessible::LabelOf(focused_.get());
    platform::Debug::Log("Keyboard focus: " + focused_->GetPath() + (label.empty() ? "" : " (" + label + ")"));
}

void FocusKeys::Press() {
    GameObject* g = focused_.get();
    // The control may have been destroyed or disabled since it got the focus, so this is checked
    // again at the moment of the press.
    if (!g || !Pressable(g)) return;
    if (auto* b = g->GetComponent<Kest::KUI_TButton>()) b->OnButtonCliked();
    else if (auto* b2 = g->GetComponent<Kest::KUI_Button>()) b2->OnButtonCliked();
    else if (auto* c = g->GetComponent<ClickAction>()) c->onClick.Invoke();
    else if (auto* r = g->GetComponent<Kest::KUI_RadioButton>()) r->Flip();
}

std::vector<platform::ScreenReaderNode> FocusKeys::ReaderNodes() const {
    std::vector<platform::ScreenReaderNode> nodes;
    for (GameObject* g : Controls()) {
        auto n = ScreenBox(g);
        if (!n) continue;
        const auto* a = g->GetComponent<platform::Accessible>();
        // A description without a label still supplies the role, while the spoken words fall back
        // to the control's own text.
        n->label = a && !a->label.empty() ? a->label : TextOf(g);
        n->role = a ? RoleName(a->role) : "button";
        // A description's role takes precedence; only a radio button without one is reported as
        // "radio" with its checked state.
        if (auto* r = g->GetComponent<Kest::KUI_RadioButton>(); r && !a) {
            n->role = "radio";
            n->checked = r->IsSelected() ? 1 : 0;
        }
        nodes.push_back(std::move(*n));
    }
    return nodes;
}

void FocusKeys::Mirror() {
    // Presses and focus from the page's tree land here, on the program's own frame.
    const std::vector<uint64_t> pressed = platform::ScreenReader::TakePressed();
    const uint64_t readerFocus = platform::ScreenReader::TakeFocused();
    if (!pressed.empty() || readerFocus) {
        // Ids are matched against the controls reachable now, so a press on something that has
        // since been covered or removed finds no match and is ignored.
        for (GameObject* g : Controls()) {
            if (g->GetInstanceID() == readerFocus) focused_ = g;
            if (std::find(pressed.begin(), pressed.end(), g->GetInstanceID()) != pressed.end()) {
                // The focus moves before the press, because Press acts on the focused control.
                focused_ = g;
                Press();
            }
        }
    }
    AnnounceWhatAppears();
    // Nodes are rebuilt after the presses above, so the reader gets the screen as those presses
    // left it. An id of 0 means nothing is focused.
    platform::ScreenReader::Show(ReaderNodes(), focused_ ? focused_->GetInstanceID() : 0);
}

void FocusKeys::AnnounceWhatAppears() {
    std::vector<uint64_t> shown;
    for (auto* a : platform::FindObjectsOfType<platform::Accessible>()) {
        GameObject* g = a->gameObject();
        // The alpha test makes a fading notice count from half visible. With alphas 0.4, 0.6, 1,
        // 0.3 and 0.7 in successive frames, it is announced at 0.6 and again at 0.7, having
        // dropped out in between.
        if (!a->live || !g->activeInHierarchy() || platform::CanvasGroup::AlphaAt(g) < 0.5f) continue;
        auto box = ScreenBox(g);
        if (!box || !OnScreen(*box)) continue;
        shown.push_back(g->GetInstanceID());
        if (std::find(liveShown_.begin(), liveShown_.end(), g->GetInstanceID()) == liveShown_.end())
            platform::ScreenReader::Announce(a->label);
    }
    // The list is replaced, not added to; that is how something that went away becomes new again
    // when it returns.
    liveShown_ = std::move(shown);
}

void FocusKeys::Update() {
    if (platform::ScreenReader::Wanted()) Mirror();
    // A pointer press ends keyboard use for the moment: the ring goes, and keys pressed in the
    // same frame are ignored.
    if (Input::GetMouseButtonDown(0) || Input::touchCount() > 0) {
        focused_ = nullptr;
        return;
    }
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    // One chain, so a frame does at most one of these things. Shift reverses Tab only, not the
    // arrows.
    if (Input::GetKeyDown(KeyCode::Tab)) Move(shift ? -1 : 1);
    else if (Input::GetKeyDown(KeyCode::DownArrow) || Input::GetKeyDown(KeyCode::RightArrow)) Move(1);
    else if (Input::GetKeyDown(KeyCode::UpArrow) || Input::GetKeyDown(KeyCode::LeftArrow)) Move(-1);
    else if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space)) Press();
}

void FocusKeys::LateUpdate() { PlaceRing(); }

void FocusKeys::PlaceRing() {
    GameObject* ring = ring_.get();
    if (!ring) return;
    GameObject* g = focused_.get();
    // A control that went away or under another screen leaves the ring.
    if (g) {
        // Checked every frame while something is focused, so the ring leaves as soon as a page or
        // prompt opens over its control.
        std::vector<GameObject*> controls = Controls();
        if (std::find(controls.begin(), controls.end(), g) == controls.end()) {
            focused_ = nullptr;
            g = nullptr;
        }
    }
    auto* target = g ? g->GetComponent<platform::RectTransform>() : nullptr;
    // Done before the early return, so that losing the target also hides the ring.
    ring->SetActive(target != nullptr);
    if (!target || !ringRect_) return;
    auto c = target->GetWorldCorners();
    // Sizes are set in the ring canvas's own units, so the corner distances are divided by its
    // scale: 300 across at a scale of 0.5 needs 600. The lower bound keeps a scale of zero from
    // dividing.
    const float scale = std::max(1e-3f, ring->transform()->lossyScale().x);
    ringRect_->SetPosition({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, 0});
    ringRect_->SetSizeDelta({(c[2].x - c[0].x) / scale, (c[2].y - c[0].y) / scale});
}

}  // namespace app
