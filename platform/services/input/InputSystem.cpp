/*
 * Turns window events and events pushed by other code into the per-frame input state that Input
 * reads. Each EarlyUpdate drains SDL's event queue into queue_ when a window is attached, clears
 * what lasted just one frame, then applies queued events in order. An event that would blur a
 * change already made this frame stops the run and stays at the head of the queue. Window
 * happenings such as resize, minimize and quit skip the queue and act at once. In a kiosk the same
 * pass also hides a resting pointer and looks for the staff chord.
 */
#include "platform/services/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/input/InputState.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/services/render/SdlSupport.h"

namespace platform {

namespace {

using input::state;

// The three range tests rely on both sides being consecutive: SDLK_c is SDLK_a + 2 and so becomes
// KeyCode::A + 2, which is C. Inserting a value inside the letter, digit or F-key runs of KeyCode
// would shift these results. Keys not listed give None, which PumpWindow drops.
KeyCode FromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        default: return KeyCode::None;
    }
}

// SDL numbers the middle button before the right one, while the input state uses 0 left, 1 right,
// 2 middle, so the value cannot simply be reduced by one. Side buttons give -1 and are dropped by
// the caller.
int FromSdlButton(Uint8 b) {
    if (b == SDL_BUTTON_LEFT) return 0;
    if (b == SDL_BUTTON_RIGHT) return 1;
    if (b == SDL_BUTTON_MIDDLE) return 2;
    return -1;
}

// Window points to drawable pixels (they differ on high-density screens), y flipped.
Vector2 WindowToScreen(Uint32 windowId, int x, int y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    // Starting from the screen size makes the scale 1 when the window id no longer resolves.
    int ww = Screen::width(), wh = Screen::height();
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(Screen::width()) / ww : 1.0f;
    float sy = wh > 0 ? static_cast<float>(Screen::height()) / wh : 1.0f;
    // With a window of 1000x500 points on a 2000x1000 pixel screen, the point (100, 50) scales to
    // (200, 100) and flips to (200, 900).
    return {x * sx, static_cast<float>(Screen::height()) - y * sy};
}

// SDL gives finger positions as fractions of the window with y down, so no window lookup is
// needed. On a 1000x800 screen (0.25, 0.25) becomes (250, 600).
Vector2 TouchToScreen(float nx, float ny) {
    return {nx * Screen::width(), (1.0f - ny) * Screen::height()};
}

// SDL finger ids are 64-bit and arbitrary; fingers get small ids in arrival order.
std::map<SDL_FingerID, int>& FingerIds() {
    static std::map<SDL_FingerID, int> ids;
    return ids;
}
// Pass create for a finger coming down. A move or lift of a finger that was not seen coming down
// then gets -1 and is ignored, instead of taking up an id.
int FingerId(SDL_FingerID f, bool create) {
    auto& ids = FingerIds();
    auto it = ids.find(f);
    if (it != ids.end()) return it->second;
    if (!create) return -1;
    // The smallest free id is taken: with 0 and 2 in use the next finger gets 1. Ids are therefore
    // reused after a lift and do not identify a finger for longer than its touch.
    int id = 0;
    std::set<int> used;
    for (auto& [k, v] : ids) used.insert(v);
    while (used.count(id)) ++id;
    ids[f] = id;
    return id;
}

}  // namespace

// The state is shared by the whole program, not owned by this object, so it is reset at both ends.
// Otherwise keys or fingers held at the end of one run would still be held in the next.
InputSystem::InputSystem() { state() = input::State{}; }
InputSystem::~InputSystem() { state() = input::State{}; }

// Takes effect at the next Apply, behind whatever is already waiting. The queue has no lock, so
// call this on the thread that runs EarlyUpdate.
void InputSystem::Push(InputEvent e) { queue_.push_back(std::move(e)); }

// SDL delivers SDL_TEXTINPUT events just while text input is on, so this also decides whether
// PumpWindow sees typed text. Without a video subsystem it does nothing.
void InputSystem::SetTextInputActive(bool on) {
    if (!sdl::videoReady()) return;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void InputSystem::SetKiosk(bool on) {
    kiosk_ = on;
    // With no window attached yet the pointer is left alone; EarlyUpdate hides it later, since
    // pointerShown_ is still true.
    if (window_) ShowPointer(!on);
}

void InputSystem::ShowPointer(bool shown) {
    // Returning before pointerShown_ changes keeps the flag in step with the real cursor, so
    // EarlyUpdate tries again on a later frame.
    if (!sdl::videoReady()) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    pointerShown_ = shown;
}

void InputSystem::OnWindowCloseRequest() {
    if (!kiosk_) {
        Application::Quit(0);
        return;
    }
    Debug::LogWarning("Kiosk: the request to close the window is ignored; staff end the station with Ctrl+Alt+Shift+Q");
}

// Needs the state Apply has just written. It fires on the frame Q goes down with the modifiers
// already held, so pressing Q first and the modifiers afterwards does nothing. Either the left or
// the right key of each pair counts.
void InputSystem::CheckStaffChord() {
    const auto& s = state();
    auto held = [&](KeyCode a, KeyCode b) {
        return s.keyHeld[static_cast<size_t>(a)] || s.keyHeld[static_cast<size_t>(b)];
    };
    if (s.keyDown[static_cast<size_t>(KeyCode::Q)] && held(KeyCode::LeftControl, KeyCode::RightControl) &&
        held(KeyCode::LeftAlt, KeyCode::RightAlt) && held(KeyCode::LeftShift, KeyCode::RightShift)) {
        Debug::Log("Kiosk: ended by the staff chord");
        Application::Quit(0);
    }
}

void InputSystem::PumpWindow() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // A fresh event for each SDL event, so no field carries over from the one before.
        InputEvent e;
        switch (ev.type) {
            case SDL_QUIT: OnWindowCloseRequest(); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    if (window_) window_->SyncWindowSize();
                } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    // Uncovered: what the window showed may be gone.
                    if (window_) window_->Invalidate();
                } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    if (Runtime* rt = Runtime::Current()) rt->SetPaused(true);
                } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) {
                    if (Runtime* rt = Runtime::Current()) rt->SetPaused(false);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                bool down = ev.type == SDL_FINGERDOWN;
                int id = FingerId(ev.tfinger.fingerId, down);
                if (id < 0) break;
                e.kind = down ? InputEvent::Kind::FingerDown
                              : (ev.type == SDL_FINGERUP ? InputEvent::Kind::FingerUp : InputEvent::Kind::FingerMove);
                e.id = id;
                e.position = TouchToScreen(ev.tfinger.x, ev.tfinger.y);
                // The id is freed while the lift itself is still queued. A new finger read in the
                // same pass may get the same id, but its down event sits behind the lift, and
                // Apply holds it back until the old touch has left the list.
                if (ev.type == SDL_FINGERUP) FingerIds().erase(ev.tfinger.fingerId);
                Push(e);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // fingers come as fingers
                int b = FromSdlButton(ev.button.button);
                if (b < 0) break;
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
                e.id = b;
                e.position = WindowToScreen(ev.button.windowID, ev.button.x, ev.button.y);
                Push(e);
                break;
            }
            case SDL_MOUSEMOTION:
                // Tested before the kiosk lines, so the mouse motion SDL makes up from a finger
                // does not bring the pointer back.
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                if (kiosk_) {
                    pointerMovedAt_ = Time::realtimeSinceStartup();
                    if (!pointerShown_) ShowPointer(true);
                }
                e.kind = InputEvent::Kind::MouseMove;
                e.position = WindowToScreen(ev.motion.windowID, ev.motion.x, ev.motion.y);
                Push(e);
                break;
            case SDL_MOUSEWHEEL:
                if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                e.kind = InputEvent::Kind::MouseWheel;
                e.wheel = {ev.wheel.preciseX, ev.wheel.preciseY};
                Push(e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is not a new press; keyDown should be true for one frame per press.
                if (ev.key.repeat) break;
                KeyCode k = FromSdl(ev.key.keysym.sym);
                if (k == KeyCode::None) break;
                e.kind = ev.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                e.key = k;
                Push(e);
                break;
            }
            case SDL_TEXTINPUT:
                e.kind = InputEvent::Kind::Text;
                e.text = ev.text.text;
                Push(e);
                break;
            default: break;
        }
    }
}

// Clears the one-frame parts of the state and leaves held buttons, held keys and positions as they
// are. Must run before Apply, which sets the flags cleared here.
void InputSystem::BeginFrame() {
    auto& s = state();
    // Fingers that ended last frame are gone; the others stand still until they move.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    float dt = Runtime::Current() ? Time::unscaledDeltaTime() : 0.0f;
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = dt;
    }
    // Reads emuUp before it is cleared below. The primary finger keeps its role through the frame
    // of its release and gives it up here.
    if (s.emuUp) s.primaryFinger = -1;
    s.down = {};
    s.up = {};
    s.emuDown = s.emuUp = false;
    s.keyDown = {};
    s.keyUp = {};
    s.wheel = {};
    s.text.clear();
}

// Each event is looked at in place and removed once it has been dealt with. A break in the switch
// without conflict set therefore discards the event, while conflict leaves it at the front for the
// next frame.
void InputSystem::Apply() {
    auto& s = state();
    std::set<int> changedButtons, changedKeys;
    auto find = [&](int id) -> Touch* {
        for (Touch& t : s.touches)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    while (!queue_.empty()) {
        const InputEvent& e = queue_.front();
        bool conflict = false;
        switch (e.kind) {
            case InputEvent::Kind::FingerDown: {
                Touch* t = find(e.id);
                if (t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled) break;  // already down
                if (t) {
                    conflict = true;  // lifted this frame: comes down again next frame
                    break;
                }
                Touch n;
                n.fingerId = e.id;
                n.position = n.rawPosition = e.position;
                n.phase = TouchPhase::Began;
                n.deltaTime = Runtime::Current() ? Time::unscaledDeltaTime() : 0.0f;
                s.touches.push_back(n);
                break;
            }
            case InputEvent::Kind::FingerMove: {
                Touch* t = find(e.id);
                if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
                // The Began frame keeps the position where the finger landed. If down, move and up
                // arrive together, the first frame shows Began, and the second applies both the
                // move and the lift, ending as Ended with the whole movement in deltaPosition.
                if (t->phase == TouchPhase::Began) {
                    conflict = true;
                    break;
                }
                // Several moves in one frame add up: from (10, 10) to (13, 10) to (15, 10) gives
                // (5, 0). A finger that returns to its start within the frame keeps the phase
                // Moved with a zero delta.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->deltaPosition.sqrMagnitude() > 0) t->phase = TouchPhase::Moved;
                break;
            }
            case InputEvent::Kind::FingerUp:
            case InputEvent::Kind::FingerCancel: {
                Touch* t = find(e.id);
                if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
                if (t->phase == TouchPhase::Began) {
                    conflict = true;
                    break;
                }
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // The touch stays in the list so that this frame's readers see how it ended; the
                // next BeginFrame removes it.
                t->phase = e.kind == InputEvent::Kind::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
                break;
            }
            case InputEvent::Kind::MouseDown:
            case InputEvent::Kind::MouseUp: {
                if (e.id < 0 || e.id > 2) break;
                size_t b = static_cast<size_t>(e.id);
                bool press = e.kind == InputEvent::Kind::MouseDown;
                // A press of a held button or a release of a free one changes nothing and is
                // discarded, so down and up mark real changes.
                if (s.held[b] == press) break;
                // While fingers are on the screen the first of them is button 0;
                // the real button waits until they are gone.
                if (changedButtons.count(e.id) || (b == 0 && !s.touches.empty())) {
                    conflict = true;
                    break;
                }
                changedButtons.insert(e.id);
                s.held[b] = press;
                (press ? s.down : s.up)[b] = true;
                s.mouse = e.position;
                s.mouseFollowsTouch = false;
                break;
            }
            case InputEvent::Kind::MouseMove:
                s.mouse = e.position;
                s.mouseFollowsTouch = false;
                break;
            case InputEvent::Kind::MouseWheel: s.wheel += e.wheel; break;
            case InputEvent::Kind::KeyDown:
            case InputEvent::Kind::KeyUp: {
                // The key indexes the arrays below, and pushed events do not pass through FromSdl,
                // so the range is checked here.
                if (e.key <= KeyCode::None || e.key >= KeyCode::Count) break;
                size_t k = static_cast<size_t>(e.key);
                bool press = e.kind == InputEvent::Kind::KeyDown;
                if (s.keyHeld[k] == press) break;
                // A key tapped between two frames shows keyDown in this one and keyUp in the next.
                if (changedKeys.count(static_cast<int>(k))) {
                    conflict = true;
                    break;
                }
                changedKeys.insert(static_cast<int>(k));
                s.keyHeld[k] = press;
                (press ? s.keyDown : s.keyUp)[k] = true;
                break;
            }
            case InputEvent::Kind::Text: s.text += e.text; break;
        }
        if (conflict) break;  // this event and all later ones wait, keeping their order
        queue_.pop_front();
    }

    // The first finger doubles as mouse button 0.
    if (s.primaryFinger < 0) {
        // A finger becomes button 0 just when it lands with no older touch in the list. If the
        // primary finger lifts while a second one stays, the second is not promoted, nor is a
        // third that lands beside it, so a new press needs a fresh start.
        bool othersDown = false;
        for (const Touch& t : s.touches)
            if (t.phase != TouchPhase::Began) othersDown = true;
        if (!othersDown)
            for (const Touch& t : s.touches)
                if (t.phase == TouchPhase::Began) {
                    s.primaryFinger = t.fingerId;
                    s.emuDown = true;
                    break;
                }
    }
    if (s.primaryFinger >= 0) {
        if (Touch* t = find(s.primaryFinger)) {
            s.emuPosition = t->position;
            // Stays true after the finger lifts, with emuPosition at its last place, until a real
            // mouse button or motion event clears it.
            s.mouseFollowsTouch = true;
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
                s.emuUp = true;
                s.emuHeld = false;
            } else {
                s.emuHeld = true;
            }
        } else {
            // The primary touch is no longer listed, so the role is dropped without reporting a
            // release.
            s.primaryFinger = -1;
            s.emuHeld = false;
        }
    }
}

// The order matters: pumping first lets this frame see the newest events and mouse motion,
// BeginFrame must clear before Apply writes, and the staff chord reads keyDown, which lasts a
// single frame.
void InputSystem::EarlyUpdate() {
    if (window_) {
        PumpWindow();
        if (kiosk_ && pointerShown_ && Time::realtimeSinceStartup() - pointerMovedAt_ > kPointerRestSeconds)
            ShowPointer(false);
    }
    BeginFrame();
    Apply();
    if (kiosk_) CheckStaffChord();
}

}  // namespace platform
