/*
 * Turns a command line into a running program: flags are parsed into options, the application
 * folders and clock are set, the frontend is installed and the first scene is loaded. A Session
 * then holds the options, the runtime and the loop state. On the desktop RunApp steps it in a loop
 * until it is done, whereas in the browser RunApp returns and the page calls BrowserFrame for each
 * frame. Both ways share the Session's tests for stopping and its closing work.
 */
#include "platform/host/Launch.h"

#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/host/Frontend.h"
#include "platform/scene/vision/VisionServer.h"
#include "platform/services/render/RenderSystem.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__
// A constant as well as the macro, so ordinary conditions such as the choice of clock can test for
// the browser without an #ifdef.
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif

// One table serves both the help text and the parser, built on the first call. A flag with an
// empty value name takes no value. An entry added here is accepted at once, but unless the parser
// has a branch for it, its value just lands in extra.
const std::vector<FlagSpec>& LaunchFlags() {
    static const std::vector<FlagSpec> flags = {
        {"--help", "", "show this help and exit"},
        {"--headless", "", "run without a window on the fixed-step clock"},
        {"--frames", "N", "stop after N frames"},
        {"--seconds", "S", "stop after S seconds of frame time"},
        {"--fixed-dt", "SECONDS", "length of one headless frame (default 0.016667)"},
        {"--size", "WxH", "size of the headless picture in pixels (default 540x960)"},
        {"--frame-times", "FILE", "write how long each frame took to compute (ms, one a line) to FILE at the end"},
        {"--data-dir", "DIR", "persistent data folder (default $XDG_DATA_HOME/quillmoor or ~/.local/share/quillmoor)"},
        {"--content", "DIR", "exhibition content folder (default the sample exhibition)"},
        {"--scene", "INDEX", "build index of the first scene (default 0)"},
        {"--script", "FILE", "play a scripted visit (commands in README.md)"},
        {"--screenshots", "DIR", "save the script's screenshots, and the last frame as final.png, in DIR"},
        {"--camera", "SOURCE", "camera: auto, /dev/videoN or N, a video file, or a folder of pictures (DIR or DIR@FPS)"},
        {"--kiosk", "", "unattended: full screen on the first display, pointer hidden until it moves, closing refused; staff quit with Ctrl+Alt+Shift+Q"},
    };
    return flags;
}

namespace {

// The whole text must be a number: "12x" stops at 2 characters of 3 and is refused. stol throws on
// text without digits and on overflow, and both become an empty result.
std::optional<long> ParseLong(const std::string& s) {
    if (s.empty()) return std::nullopt;
    size_t used = 0;
    try {
        long v = std::stol(s, &used);
        if (used != s.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

// stod also reads words such as "inf" and "nan"; the isfinite test refuses them, so range checks
// by the callers see finite numbers only.
std::optional<double> ParseDouble(const std::string& s) {
    if (s.empty()) return std::nullopt;
    size_t used = 0;
    try {
        double v = std::stod(s, &used);
        if (used != s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

void PrintHelp(const AppInfo& app) {
    std::printf("Usage: %s [flags]\n%s\n\nFlags:\n", app.executable.c_str(), app.summary.c_str());
    std::vector<FlagSpec> all = LaunchFlags();
    all.insert(all.end(), app.flags.begin(), app.flags.end());
    for (const auto& f : all) {
        std::string left = f.name + (f.valueName.empty() ? "" : " " + f.valueName);
        // The width of 22 pads but does not cut, so a longer flag pushes its help text to the
        // right.
        std::printf("  %-22s %s\n", left.c_str(), f.help.c_str());
    }
}

// Returns 2, the exit code for a wrong command line, so the parser can put the call straight into
// its result.
int Usage(const AppInfo& app, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", app.executable.c_str(), message.c_str(), app.executable.c_str());
    return 2;
}

// Borrowed pointer into the running Session; RunApp sets it and clears it.
const LaunchOptions* g_options = nullptr;
// A signal handler may write little more than this type, so it only sets the flag and
// Session::Done acts on it between frames.
volatile std::sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

}  // namespace

// Either the options are filled, or they are empty and exitCode says how to leave: 0 after --help,
// 2 after a mistake. Parsing stops at the first mistake. A flag given twice keeps its last value.
ParseResult ParseLaunchOptions(const AppInfo& app, const std::vector<std::string>& args) {
    LaunchOptions o;
    o.contentDir = Application::DefaultContentPath();
    const auto& flags = LaunchFlags();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=' only, so "--camera=a=b" has the value "a=b". Arguments without
        // the leading dashes are not split.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const FlagSpec* spec = nullptr;
        for (const auto& f : flags)
            if (f.name == arg) spec = &f;
        // Searched after the common flags, so for a name in both tables the program's own entry
        // decides whether a value is needed.
        for (const auto& f : app.flags)
            if (f.name == arg) spec = &f;
        if (!spec) return {std::nullopt, Usage(app, "unknown flag '" + args[i] + "'")};
        if (spec->valueName.empty()) {
            if (inlineValue) return {std::nullopt, Usage(app, arg + " takes no value")};
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) return {std::nullopt, Usage(app, arg + " needs a value (" + spec->valueName + ")")};
            // Steps over the next argument whatever it looks like: in "--script --headless" the
            // script is named "--headless".
            value = args[++i];
        }
        auto bad = [&](const std::string& why) {
            return ParseResult{std::nullopt, Usage(app, "bad value '" + value + "' for " + arg + ": " + why)};
        };

        // Ends parsing at once, so mistakes after --help go unreported while earlier ones win.
        if (arg == "--help") {
            PrintHelp(app);
            return {std::nullopt, 0};
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            auto v = ParseLong(value);
            if (!v || *v < 0) return bad("expected a whole number of frames, 0 or more");
            o.frames = *v;
        } else if (arg == "--seconds") {
            auto v = ParseDouble(value);
            if (!v || *v < 0) return bad("expected seconds, 0 or more");
            o.seconds = *v;
        } else if (arg == "--fixed-dt") {
            auto v = ParseDouble(value);
            if (!v || *v <= 0 || *v > 1) return bad("expected seconds greater than 0 and at most 1");
            o.fixedDt = *v;
        } else if (arg == "--size") {
            // "800x600" splits at index 3 into 800 and 600. Without an x both halves stay empty
            // and fail the test below, as does an empty half such as "800x".
            auto x = value.find('x');
            auto w = x == std::string::npos ? std::nullopt : ParseLong(value.substr(0, x));
            auto h = x == std::string::npos ? std::nullopt : ParseLong(value.substr(x + 1));
            if (!w || !h || *w < 1 || *h < 1 || *w > 8192 || *h > 8192) return bad("expected WIDTHxHEIGHT, 1 to 8192 each");
            o.width = static_cast<int>(*w);
            o.height = static_cast<int>(*h);
            // Also kept as text, so a reader of extra can tell a size that was asked for from the
            // default.
            o.extra[arg] = value;
        } else if (arg == "--data-dir") {
            if (value.empty()) return bad("expected a folder");
            o.dataDir = value;
        } else if (arg == "--content") {
            if (value.empty()) return bad("expected a folder");
            o.contentDir = value;
        } else if (arg == "--scene") {
            auto v = ParseLong(value);
            if (!v || *v < 0) return bad("expected a build index, 0 or more");
            if (*v >= static_cast<long>(app.buildList.size()))
                return bad("this build has scenes 0 to " + std::to_string(app.buildList.size() - 1));
            o.scene = static_cast<int>(*v);
        } else {
            // Flags without a field of their own end up here by name, including --script, --kiosk
            // and the program's own. One without a value is stored with an empty string, so test
            // for its presence, not its text.
            o.extra[arg] = value;
        }
    }
    return {o, 0};
}

// Null until RunApp has parsed the flags, and null again after a desktop run; callers have to
// allow for that.
const LaunchOptions* CurrentLaunchOptions() { return g_options; }

namespace {

// One run of a program: what outlives RunApp in the browser, where the page's
// animation frames drive the loop after main has returned.
struct Session {
    LaunchOptions o;
    Runtime rt;
    FrontendOptions frontend;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    double idleUntil = 0;  // browser: no frame before this (seconds), unless input comes
    std::string frameTimesPath;  // --frame-times
    std::vector<float> frameMs;

    // Without --frame-times the clock is not read and frameMs stays empty. With it, only the step
    // is measured, not the sleep between frames.
    void Step() {
        if (frameTimesPath.empty()) return rt.Step();
        auto start = std::chrono::steady_clock::now();
        rt.Step();
        frameMs.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    // Asked before each step, so --frames 0 ends the run without one. The 1e-9 covers rounding in
    // summed frame times: ten steps of 0.1 add up to slightly under 1 in double precision, yet
    // should satisfy --seconds 1.
    bool Done() {
        if (rt.quitRequested() || g_interrupted) return true;
        if (o.frames && static_cast<long>(rt.frameCount()) >= *o.frames) return true;
        return o.seconds && rt.unscaledTime() + 1e-9 >= *o.seconds;
    }
    // The order matters: the final picture needs the renderer, and the exit code is read while the
    // runtime is still up, so Shutdown comes last.
    int Finish() {
        if (!frameTimesPath.empty()) {
            std::string text;
            for (float ms : frameMs) text += std::to_string(ms) + "\n";
            std::string error;
            if (!Files::WriteAllText(frameTimesPath, text, &error)) std::fprintf(stderr, "frame times: %s\n", error.c_str());
        }
        FinishFrontend(rt, frontend);
        int code = rt.exitCode();
        rt.Shutdown();
        return code;
    }
};

#ifdef __EMSCRIPTEN__
// A frame of the page. While the guide is idle nothing is stepped or drawn: the
// canvas keeps its last picture until input arrives or a timed wait is due.
void BrowserFrame(void* arg) {
    auto* s = static_cast<Session*>(arg);
    // Held by the page (a test looking at a screenshot's screen): the visit waits.
    if (EM_ASM_INT({ return Module.held ? 1 : 0; })) return;
    if (s->idleUntil > 0) {
        // SDL_HasEvents looks only at what is already queued, so new browser input has to be
        // pumped in first. It takes nothing out, which leaves the event for the step that follows.
        SDL_PumpEvents();
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && emscripten_get_now() / 1000.0 < s->idleUntil) return;
        s->idleUntil = 0;
        s->rt.WokeFromIdle();
    }
    if (s->Done()) {
        // Cancelled before the closing work, so the page does not call in again for a finished
        // session.
        emscripten_cancel_main_loop();
        int code = s->Finish();
        EM_ASM({ if (Module.onExit) Module.onExit($0); }, code);
        return;
    }
    s->Step();
    if (auto* rs = s->rt.GetSubsystem<RenderSystem>(); rs && rs->lastFrameDrawn())
        EM_ASM({ if (Module.onFrame) Module.onFrame($0, $1); }, static_cast<double>(s->rt.frameCount()),
               s->rt.activeScene().buildIndex());
    // A fixed-clock run gets no idle pauses, so its steps follow one another on every page frame.
    if (!s->rt.fixedClock())
        if (double idle = IdleSeconds(s->rt); idle > 0) s->idleUntil = emscripten_get_now() / 1000.0 + idle;
}
#endif

}  // namespace

// Returns the exit code on the desktop. In the browser the 0 only means that the loop was started;
// the real code goes to Module.onExit when the visit ends.
int RunApp(const AppInfo& app, int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseLaunchOptions(app, args);
    if (!parsed.options) return parsed.exitCode;
    auto session = std::make_unique<Session>();
    // Copied into the session first, because the reference and g_options below must point to
    // something that lives as long as the run.
    session->o = *parsed.options;
    const LaunchOptions& o = session->o;
    g_options = &o;
    // Resets g_options on every return, early ones included. Declared after session, it is
    // destroyed before it, so the pointer is cleared while the options still exist.
    struct Clear {
        Session* s;
        ~Clear() {
            if (s) g_options = nullptr;
        }
    } clear{session.get()};

    if (!Files::DirectoryExists(o.contentDir)) {
        std::fprintf(stderr, "%s: content folder '%s' does not exist\n", app.executable.c_str(), o.contentDir.c_str());
        return 2;
    }
    Application::SetProductName(app.productName);
    Application::SetHeadless(o.headless);
    Application::SetContentPath(o.contentDir);
    std::string dataDir = o.dataDir;
    if (dataDir.empty()) {
        std::string problem;
        dataDir = Application::DefaultDataPath(&problem);
        // A problem alone does not stop the run; only an empty folder does, so a fallback can be
        // used with a warning.
        if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", app.executable.c_str(), problem.c_str());
        if (dataDir.empty()) return 2;
    }
    Application::SetPersistentDataPath(dataDir);

    // Ctrl+C or a termination request thus ends the loop through Done, and Finish still writes its
    // files and shuts down.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // A build list filled by index: a slot left empty is this build's mistake.
    for (size_t i = 0; i < app.buildList.size(); ++i)
        if (!app.buildList[i].build) {
            std::fprintf(stderr, "%s: scene %zu of the build list has no builder\n", app.executable.c_str(), i);
            return 1;
        }

    Runtime& rt = session->rt;
    FrontendOptions& frontend = session->frontend;
    bool scripted = o.extra.count("--script") > 0;
    // A scripted visit in the browser keeps to the fixed-step clock as headless
    // runs do, so that its screenshots match theirs step for step.
    bool fixed = o.headless || (kBrowser && scripted);
    if (fixed) rt.UseFixedClock(o.fixedDt);
    else rt.UseRealClock();
    rt.SetBuildList(app.buildList);
    frontend.headless = o.headless;
    frontend.title = app.productName;
    if (auto it = o.extra.find("--script"); it != o.extra.end()) frontend.scriptPath = it->second;
    if (auto it = o.extra.find("--screenshots"); it != o.extra.end()) frontend.screenshotDir = it->second;
    frontend.width = o.width;
    frontend.height = o.height;
    frontend.kiosk = o.extra.count("--kiosk") > 0;
    if (auto it = o.extra.find("--frame-times"); it != o.extra.end()) session->frameTimesPath = it->second;
    // Runs after the clock and build list are set and before the first scene loads, so a missing
    // window or bad script ends the run early.
    if (int code = InstallFrontend(rt, frontend, app.executable)) return code;
    if (auto it = o.extra.find("--camera"); it != o.extra.end()) VisionServer::SetSourceOverride(it->second);
    // The program's hook sees a runtime with its frontend installed but before the loading of the
    // first scene asked for here.
    if (app.onStart) app.onStart(rt);
    // A scene the build lacks is logged by the loader; the run goes on empty, as the engine would.
    rt.LoadSceneNow(o.scene);

#ifdef __EMSCRIPTEN__
    // The page's animation frames run the loop from here on; the session lives
    // as long as the page.
    clear.s = nullptr;
    // release() gives up ownership, and BrowserFrame gets the pointer back as its argument. A rate
    // of 0 follows the page's animation frames, and the last 0 lets this call return instead of
    // simulating an endless loop.
    emscripten_set_main_loop_arg(BrowserFrame, session.release(), 0, 0);
    return 0;
#else
    using clock = std::chrono::steady_clock;
    Session& s = *session;
    while (!s.Done()) {
        s.Step();
        if (!o.headless) {
            // Nothing moves: sleep until input, a timed wait or the heartbeat.
            if (double idle = IdleSeconds(rt); idle > 0) {
                WaitForWindowEvent(idle);
                rt.WokeFromIdle();
                // Restarts the schedule after a sleep; otherwise the next due time would still
                // date from before it.
                s.next = clock::now();
                continue;
            }
            // Real clock: keep to the target frame rate instead of spinning.
            int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
            // Adds to the due time, not to the present, so small oversleeps do not add up: at 60
            // frames a second each step is 16666 microseconds. A frame that overran resets the due
            // time to now, so the loop does not rush to catch up.
            s.next += std::chrono::microseconds(1000000 / fps);
            auto now = clock::now();
            if (s.next > now) std::this_thread::sleep_for(s.next - now);
            else s.next = now;
        }
    }
    return s.Finish();
#endif
}

}  // namespace platform
