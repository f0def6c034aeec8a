/*
 * Turns the text of a scripted visit into a list of commands, then plays that list back as input
 * events. Script::Load reads a file and hands it to Script::Parse, which checks all lines before
 * anything plays. The player then walks the list from EarlyUpdate: it counts frames and time for
 * the current command, calls Step on it, and moves on when Step reports it done. Step pushes
 * events into the input system, asks for screenshots, or checks objects found by path. The
 * counters are reset for each command, while a finger left down by a drag is remembered across
 * commands. A failure ends playback and asks the runtime to quit with code 1.
 */
#include "platform/host/ScriptPlayer.h"

#include <cctype>

#include <cmath>
#include <cstdio>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/input/InputSystem.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/RectTransformUtility.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Collider2D.h"
#include "platform/scene/world/Renderer.h"

namespace platform {

namespace {

// One idea of a space for trimming, splitting and the rest of a line, so a line
// of only a vertical tab or form feed is blank for all three.
constexpr const char* kSpaces = " \t\r\n\v\f";

// A string of nothing but spaces gives an empty one, which is how Parse recognises a blank line.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(kSpaces);
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(kSpaces);
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    for (size_t b = s.find_first_not_of(kSpaces); b != std::string::npos; b = s.find_first_not_of(kSpaces, b)) {
        size_t e = s.find_first_of(kSpaces, b);
        out.push_back(s.substr(b, e == std::string::npos ? std::string::npos : e - b));
        // When the last word runs to the end, e is npos; the next search from npos also finds
        // nothing, which ends the loop.
        b = e;
    }
    return out;
}

// The whole word has to be a number: "12" passes, while "12px" leaves characters unread and is
// refused. The finite check turns away "inf", "nan" and values too large for a double.
std::optional<double> Number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Everything after the first word, spaces inside kept.
std::string RestAfterWord(const std::string& line) {
    size_t p = line.find_first_of(kSpaces);
    if (p == std::string::npos) return "";
    size_t q = line.find_first_not_of(kSpaces, p);
    return q == std::string::npos ? "" : line.substr(q);
}

}  // namespace

std::optional<Script> Script::Parse(const std::string& text, const std::string& file, std::string* error) {
    Script script;
    script.file = file;
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is not part of the first command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // rfind with position 0 tests only for a prefix. Left in, the mark would stick to the first
    // word, and the first command would be unknown or a leading '#' missed.
    std::istringstream in(text.rfind(kByteOrderMark, 0) == 0 ? text.substr(kByteOrderMark.size()) : text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Trimming also drops the '\r' that getline leaves on lines ending in "\r\n".
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto words = Split(line);
        const std::string& cmd = words[0];
        std::string rest = Trim(RestAfterWord(line));
        ScriptCommand c;
        c.line = lineNo;
        // Returns nullopt, so a caller can write "return fail(...)" to end the parse with the
        // message already filled in. The error pointer may be null.
        auto fail = [&](const std::string& why) {
            if (error) *error = file + ":" + std::to_string(lineNo) + ": " + why + " (in '" + line + "')";
            return std::nullopt;
        };
        // The count has to match exactly, with the command word on top: a drag without "hold" is
        // six words for count 5. On false, out may hold the numbers read before the bad word, so
        // it is used only after true.
        auto numbers = [&](size_t count, std::vector<double>& out) {
            if (words.size() != count + 1) return false;
            out.clear();
            for (size_t i = 1; i <= count; ++i) {
                auto v = Number(words[i]);
                if (!v) return false;
                out.push_back(*v);
            }
            return true;
        };
        std::vector<double> n;
        if (cmd == "wait") {
            if (!numbers(1, n) || n[0] < 0) return fail("wait needs SECONDS, 0 or more");
            c.kind = ScriptCommand::Kind::Wait;
            c.seconds = n[0];
        } else if (cmd == "tap") {
            // Exactly two numbers mean a point; other text is taken as an object path. "tap 540
            // 960" is a point, "tap Shelf 2" is the object "Shelf 2", and "tap 540" looks for an
            // object named "540".
            if (numbers(2, n)) {
                c.kind = ScriptCommand::Kind::TapPoint;
                c.a = {static_cast<float>(n[0]), static_cast<float>(n[1])};
            } else if (!rest.empty()) {
                c.kind = ScriptCommand::Kind::TapObject;
                c.path = rest;
            } else {
                return fail("tap needs X Y or an object path");
            }
        } else if (cmd == "drag") {
            // Five numbers and "hold" make seven words with the command. The extra word is taken
            // off so that the check for five numbers below fits both forms.
            c.hold = words.size() == 7 && words[6] == "hold";
            if (c.hold) words.pop_back();
            if (!numbers(5, n) || n[4] < 0) return fail("drag needs X1 Y1 X2 Y2 SECONDS [hold]");
            c.kind = ScriptCommand::Kind::Drag;
            c.a = {static_cast<float>(n[0]), static_cast<float>(n[1])};
            c.b = {static_cast<float>(n[2]), static_cast<float>(n[3])};
            c.seconds = n[4];
        } else if (cmd == "release") {
            if (words.size() != 1) return fail("release takes nothing");
            c.kind = ScriptCommand::Kind::Release;
        } else if (cmd == "pinch") {
            if (!numbers(5, n) || n[2] < 0 || n[3] < 0 || n[4] < 0)
                return fail("pinch needs X Y FROM_DISTANCE TO_DISTANCE SECONDS");
            c.kind = ScriptCommand::Kind::Pinch;
            c.a = {static_cast<float>(n[0]), static_cast<float>(n[1])};
            c.from = static_cast<float>(n[2]);
            c.to = static_cast<float>(n[3]);
            c.seconds = n[4];
        } else if (cmd == "twist") {
            // The degrees in n[3] may be negative, for a clockwise twist; only the distance and
            // the time must be 0 or more.
            if (!numbers(5, n) || n[2] < 0 || n[4] < 0) return fail("twist needs X Y DISTANCE DEGREES SECONDS");
            c.kind = ScriptCommand::Kind::Twist;
            c.a = {static_cast<float>(n[0]), static_cast<float>(n[1])};
            c.from = static_cast<float>(n[2]);
            c.to = static_cast<float>(n[3]);
            c.seconds = n[4];
        } else if (cmd == "key") {
            if (words.size() != 2) return fail("key needs one key NAME");
            std::string name = words[1];
            std::string lower;
            for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // The lower-case copy serves only this test, so "Shift+Tab" works too. The six
            // characters of "shift+" are then cut from the name as it was written, leaving "Tab"
            // for the lookup.
            if (lower.rfind("shift+", 0) == 0) {
                c.modifier = KeyCode::LeftShift;
                name = name.substr(6);
            }
            auto k = Input::KeyFromName(name);
            if (!k) return fail("unknown key '" + words[1] + "'");
            c.kind = ScriptCommand::Kind::Key;
            c.key = *k;
        } else if (cmd == "type") {
            if (rest.empty()) return fail("type needs TEXT");
            c.kind = ScriptCommand::Kind::Type;
            c.text = rest;
        } else if (cmd == "screenshot") {
            // The name becomes a file in the screenshots folder: a plain name only.
            if (words.size() != 2 || !Path::IsPlainFileName(words[1]))
                return fail("screenshot needs a NAME without folders");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.path = words[1];
        } else if (cmd == "expect") {
            if (words.size() < 3) return fail("expect needs OBJECT_PATH active|inactive");
            // The path may contain spaces, so the state is read from the last word, not the third.
            const std::string& state = words.back();
            if (state != "active" && state != "inactive") return fail("expect ends in active or inactive");
            c.kind = ScriptCommand::Kind::Expect;
            c.expectActive = state == "active";
            // The rest is already trimmed, so it ends exactly with the state word. "Main
            // Menu/Start active" has 22 characters; less 6 that leaves "Main Menu/Start " and the
            // trim removes the last space.
            c.path = Trim(rest.substr(0, rest.size() - state.size()));
        } else if (cmd == "quit") {
            if (words.size() != 1) return fail("quit takes nothing");
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        script.commands.push_back(c);
    }
    return script;
}

std::optional<Script> Script::Load(const std::string& path, std::string* error) {
    std::string why;
    auto text = Files::ReadAllText(path, &why);
    if (!text) {
        if (error) *error = "cannot read the script " + path + ": " + why;
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

// The input system is kept as a plain pointer and is not owned, so it has to outlive the player's
// updates. With a null one EarlyUpdate does nothing and the script never finishes.
ScriptPlayer::ScriptPlayer(Script script, InputSystem* input, std::string screenshotDir, bool quitAtEnd)
    : script_(std::move(script)), input_(input), screenshotDir_(std::move(screenshotDir)), quitAtEnd_(quitAtEnd) {}

// Each axis has its own scale. On a 540 x 960 screen the point (540, 960) becomes (270, 480); on a
// screen of another shape, distances stretch differently across and up.
Vector2 ScriptPlayer::ReferenceToScreen(Vector2 r) {
    return {r.x * Screen::width() / kReferenceWidth, r.y * Screen::height() / kReferenceHeight};
}

// The first name is matched against scene roots and the remainder is looked up below that root.
// Several roots may share a name: if one lacks the rest of the path, the search goes on to the
// next, and the first full match wins. Gives null when nothing matches or no runtime is current.
GameObject* ScriptPlayer::FindByPath(const std::string& path) {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    size_t slash = path.find('/');
    std::string root = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (Scene* s : rt->loadedScenes())
        for (GameObject* g : s->GetRootGameObjects())
            if (g->name() == root)
                if (GameObject* found = rest.empty() ? g : g->Find(rest)) return found;
    return nullptr;
}

std::optional<Vector2> ScriptPlayer::ScreenCentreOf(GameObject* g, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return std::nullopt;
    };
    Vector2 screen;
    // Both conditions count: an object with a RectTransform but no canvas above it is located
    // through a camera like any world object.
    if (auto* rt = dynamic_cast<RectTransform*>(g->transform()); rt && g->GetComponentInParent<Canvas>(true)) {
        Canvas* canvas = g->GetComponentInParent<Canvas>(true);
        Camera* cam = canvas->eventCamera();
        // Only an overlay canvas can do without a camera; for the other modes a null camera would
        // leave nothing to project through.
        if (canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !cam)
            return fail("its canvas has no camera");
        screen = RectTransformUtility::WorldToScreenPoint(cam, rt->worldCenter());
    } else {
        Vector3 p = g->transform()->position();
        if (auto* r = g->GetComponent<Renderer>()) p = r->bounds().center;
        else if (auto* c = g->GetComponent<Collider>()) p = c->bounds().center;
        else if (auto* c2 = g->GetComponent<Collider2D>()) p = c2->bounds().center;
        Camera* cam = Camera::main();
        // Without a main camera the first of the existing ones stands in, so a scene that has not
        // marked one can still be tapped.
        if (!cam && !Camera::allCameras().empty()) cam = Camera::allCameras().front();
        if (!cam) return fail("there is no camera to see it");
        Vector3 s = cam->WorldToScreenPoint(p);
        // A point behind the camera can still project to x and y inside the screen, so depth is
        // checked before they are used.
        if (s.z < 0) return fail("it is behind the camera");
        screen = {s.x, s.y};
    }
    // The upper edges are outside: at a width of 540, x = 539.5 passes and x = 540 does not.
    if (screen.x < 0 || screen.y < 0 || screen.x >= Screen::width() || screen.y >= Screen::height())
        return fail("it is off screen, at " + screen.ToString());
    return screen;
}

// Sets both flags, so EarlyUpdate leaves its loop and later frames do nothing. It does not stop
// the caller: Step has to return right after it, or it would go on pushing events for a failed
// command.
void ScriptPlayer::Fail(const ScriptCommand& c, const std::string& why) {
    failed_ = true;
    finished_ = true;
    failure_ = script_.file + ":" + std::to_string(c.line) + ": " + why;
    Debug::LogError("script " + failure_);
    if (Runtime* rt = Runtime::Current()) rt->RequestQuit(1);
}

// The kind is an InputEvent::Kind passed as an int and cast back here. The position is in real
// screen pixels, so reference points must be converted before the call.
void ScriptPlayer::Finger(int id, int kind, Vector2 screen) {
    InputEvent e;
    e.kind = static_cast<InputEvent::Kind>(kind);
    e.id = id;
    e.position = screen;
    input_->Push(e);
}

namespace {
// These commands press finger 0, the same finger a "drag ... hold" leaves down, so EarlyUpdate
// refuses them until a release. Keys, text, waits, screenshots and expects may run while it is
// held.
bool Touches(ScriptCommand::Kind k) {
    using K = ScriptCommand::Kind;
    return k == K::TapPoint || k == K::TapObject || k == K::Drag || k == K::Pinch || k == K::Twist;
}
}  // namespace

// One frame of a command; true when it is done (the next starts this frame).
bool ScriptPlayer::Step(const ScriptCommand& c, bool first) {
    using K = InputEvent::Kind;
    auto down = [&](int id, Vector2 p) { Finger(id, static_cast<int>(K::FingerDown), p); };
    auto move = [&](int id, Vector2 p) { Finger(id, static_cast<int>(K::FingerMove), p); };
    auto up = [&](int id, Vector2 p) { Finger(id, static_cast<int>(K::FingerUp), p); };
    switch (c.kind) {
        // Summed frame times can land a hair below the wanted total; the small tolerance keeps
        // that from costing one more frame. "wait 0" is done in the frame it starts.
        case ScriptCommand::Kind::Wait: return elapsed_ >= c.seconds - 1e-9;
        case ScriptCommand::Kind::TapPoint:
        case ScriptCommand::Kind::TapObject: {
            // The object is looked up and located only in the first frame. The point is kept in
            // target_, so the finger lifts where it landed even if the object has moved, been
            // hidden or gone by then.
            if (first) {
                if (c.kind == ScriptCommand::Kind::TapPoint) {
                    target_ = ReferenceToScreen(c.a);
                } else {
                    GameObject* g = FindByPath(c.path);
                    if (!g) {
                        Fail(c, "no object at '" + c.path + "'");
                        return false;
                    }
                    if (!g->activeInHierarchy()) {
                        Fail(c, "'" + c.path + "' is inactive");
                        return false;
                    }
                    std::string why;
                    auto at = ScreenCentreOf(g, &why);
                    if (!at) {
                        Fail(c, "cannot tap '" + c.path + "': " + why);
                        return false;
                    }
                    target_ = *at;
                }
                down(0, target_);
                return false;
            }
            up(0, target_);
            return true;
        }
        case ScriptCommand::Kind::Drag: {
            Vector2 a = ReferenceToScreen(c.a), b = ReferenceToScreen(c.b);
            if (first) {
                down(0, a);
                return false;
            }
            // The lift comes one frame after the move that reached the end, so the end point is
            // sent as a move first. With 0.5 seconds and frames of 0.25, the frames are: down at
            // a, move to halfway, move to b, up at b.
            if (releaseNext_) {
                if (c.hold) {
                    // No up event is sent. Storing b tells the later release where to lift the
                    // finger, and makes EarlyUpdate refuse other touches meanwhile.
                    held_ = b;
                    return true;
                }
                up(0, b);
                return true;
            }
            // A time of 0 goes straight to the end, which also avoids dividing by zero: down, one
            // move to b, then up.
            double t = c.seconds > 0 ? std::min(1.0, elapsed_ / c.seconds) : 1.0;
            move(0, Vector2::LerpUnclamped(a, b, static_cast<float>(t)));
            releaseNext_ = t >= 1.0;
            return false;
        }
        case ScriptCommand::Kind::Release:
            if (!held_) {
                Fail(c, "no finger is held down");
                return false;
            }
            up(0, *held_);
            // Clearing this lets touch commands run again, and makes a second release fail.
            held_.reset();
            return true;
        case ScriptCommand::Kind::Pinch:
        case ScriptCommand::Kind::Twist: {
            Vector2 centre = ReferenceToScreen(c.a);
            float kx = Screen::width() / kReferenceWidth, ky = Screen::height() / kReferenceHeight;
            // Places the two fingers on opposite sides of the centre at progress t, from 0 to 1. A
            // pinch from 400 to 200 is 300 apart at t = 0.5, so each finger is 150 reference
            // pixels from the centre. A twist keeps its distance and turns from angle 0, where f1
            // is on the right; with y up, positive degrees raise f1. Scaling comes after the
            // angle, so the circle is one in reference pixels.
            auto fingers = [&](double t, Vector2& f0, Vector2& f1) {
                float half, angle;
                if (c.kind == ScriptCommand::Kind::Pinch) {
                    half = Mathf::LerpUnclamped(c.from, c.to, static_cast<float>(t)) * 0.5f;
                    angle = 0;
                } else {
                    half = c.from * 0.5f;
                    angle = static_cast<float>(c.to * t) * Mathf::Deg2Rad;
                }
                Vector2 d{std::cos(angle) * half * kx, std::sin(angle) * half * ky};
                f0 = centre - d;
                f1 = centre + d;
            };
            Vector2 f0, f1;
            if (first) {
                fingers(0, f0, f1);
                down(0, f0);
                return false;
            }
            if (frame_ == 1) {
                // The second finger lands a frame later, as a hand does.
                fingers(0, f0, f1);
                down(1, f1);
                // The movement is timed from here, so the frame spent waiting for the second
                // finger does not eat into the command's seconds.
                motionStart_ = elapsed_;
                return false;
            }
            double t = c.seconds > 0 ? std::min(1.0, (elapsed_ - motionStart_) / c.seconds) : 1.0;
            fingers(t, f0, f1);
            // Progress is already at 1 by now and stays there, so both fingers lift at their final
            // places, a frame after the last move.
            if (releaseNext_) {
                up(0, f0);
                up(1, f1);
                return true;
            }
            move(0, f0);
            move(1, f1);
            releaseNext_ = t >= 1.0;
            return false;
        }
        // Takes two frames and nests the modifier around the key. For "shift+tab" the first frame
        // sends LeftShift down, then Tab down; the second sends Tab up, then LeftShift up. In
        // another order the key would be pressed or let go without its modifier.
        case ScriptCommand::Kind::Key: {
            InputEvent e;
            e.kind = first ? K::KeyDown : K::KeyUp;
            if (c.modifier != KeyCode::None && first) {
                e.key = c.modifier;
                input_->Push(e);
            }
            e.key = c.key;
            input_->Push(e);
            if (c.modifier != KeyCode::None && !first) {
                e.key = c.modifier;
                input_->Push(e);
            }
            return !first;
        }
        // The whole text goes out as one event in one frame, with no key events for its letters.
        case ScriptCommand::Kind::Type: {
            InputEvent e;
            e.kind = K::Text;
            e.text = c.text;
            input_->Push(e);
            return true;
        }
        case ScriptCommand::Kind::Screenshot: {
            // A missing folder is no failure: the command counts as done, so the same script can
            // run with or without pictures. The warning is given once per player.
            if (screenshotDir_.empty()) {
                if (!warnedNoDir_) Debug::LogWarning("script: screenshots are skipped without --screenshots");
                warnedNoDir_ = true;
                return true;
            }
            RenderSystem* rs = RenderSystem::current();
            if (!rs) {
                Fail(c, "nothing is drawn, so there is no screenshot");
                return false;
            }
            rs->RequestCapture(Path::Combine(screenshotDir_, c.path + ".png"));
#ifdef __EMSCRIPTEN__
            // The page may look at each screenshot's screen (and hold the visit meanwhile).
            EM_ASM({ if (Module.onScreenshot) Module.onScreenshot(UTF8ToString($0)); }, c.path.c_str());
#endif
            return true;
        }
        // Checks once, in the frame it is reached, and does not wait for the state to change; a
        // script needs a wait before it if the change takes time. A missing object fails even when
        // "inactive" is expected.
        case ScriptCommand::Kind::Expect: {
            GameObject* g = FindByPath(c.path);
            if (!g) {
                Fail(c, "no object at '" + c.path + "'");
                return false;
            }
            if (g->activeInHierarchy() != c.expectActive) {
                Fail(c, "expected '" + c.path + "' to be " + (c.expectActive ? "active" : "inactive") + ", but it is " +
                            (g->activeInHierarchy() ? "active" : "inactive"));
                return false;
            }
            return true;
        }
        case ScriptCommand::Kind::Quit:
            Application::Quit(0);
            // Stops EarlyUpdate from starting the commands that follow, since asking to quit does
            // not itself leave its loop.
            finished_ = true;
            return true;
    }
    return true;
}

void ScriptPlayer::EarlyUpdate() {
    if (finished_ || !input_) return;
    // Time is added only to a command begun in an earlier frame, so each starts at 0. Overshoot is
    // not carried over: with frames of 0.3 seconds, "wait 0.5" ends at 0.6 and the next command
    // does not get the extra 0.1.
    if (active_) {
        ++frame_;
        elapsed_ += Time::unscaledDeltaTime();
    }
    // Goes on within the frame as long as commands finish, so a type, a screenshot and an expect
    // can all run in one frame. After a tap's finger lifts, the next command also starts in that
    // frame.
    while (!finished_) {
        // An empty script gets here in the first update. The end sends no up event for a finger
        // still held by a drag.
        if (pc_ >= script_.commands.size()) {
            finished_ = true;
            if (quitAtEnd_) Application::Quit(0);
            return;
        }
        const ScriptCommand& c = script_.commands[pc_];
        bool first = !active_;
        if (first && held_ && Touches(c.kind)) {
            Fail(c, "a finger is still held down from a drag; release it first");
            return;
        }
        if (first) {
            // Clears what the previous command left, above all releaseNext_, which would make a
            // new drag lift before moving. held_ is left alone because it has to last until a
            // release.
            active_ = true;
            frame_ = 0;
            elapsed_ = 0;
            motionStart_ = 0;
            target_ = {};
            releaseNext_ = false;
        }
        bool done = Step(c, first);
        if (failed_) return;
        // active_ stays true here, so the next frame continues this command with first false.
        if (!done) return;
        active_ = false;
        ++pc_;
        if (finished_) return;
    }
}

}  // namespace platform
