/*
 * Keeps one process-wide State behind the location, compass and gyro calls. Start picks a source,
 * either a device or a simulation fed by a script or fixed settings. There is no background work:
 * reading the status, position or heading polls that source, at most once a frame, and the poll
 * moves the status on from Initializing. Settings load on first need unless Configure supplied
 * them.
 */
#include "platform/services/device/Location.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/services/device/DeviceLocation.h"

namespace platform {

const char* LocationStatusName(LocationServiceStatus status) {
    switch (status) {
        case LocationServiceStatus::Stopped: return "Stopped";
        case LocationServiceStatus::Initializing: return "Initializing";
        case LocationServiceStatus::Running: return "Running";
        case LocationServiceStatus::Failed: return "Failed";
    }
    return "Stopped";
}

namespace {

using ScriptStep = LocationScriptStep;

// A scripted walk: each line holds from its time until the next one.
std::vector<ScriptStep> ReadScript(const std::string& name) {
    // An empty result is not fatal: the simulation then uses the fixed position and heading from
    // the settings.
    std::vector<ScriptStep> steps;
    // A plain path inside the content folder: the settings never reach outside it.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) {
        // The check is on the text alone, so ".." is refused even within a name such as
        // "a..b.txt".
        Debug::LogError("Location: the script '" + name + "' must be a file inside the content folder");
        return steps;
    }
    const std::string path = Path::Combine(Application::contentPath(), name);
    std::string error;
    auto text = Files::ReadAllText(path, &error);
    if (!text) {
        Debug::LogError("Location: no script (" + error + ")");
        return steps;
    }
    return ParseLocationScript(*text, name);
}

}  // namespace

// A bad line is logged with its number and dropped, and reading goes on. The steps returned are in
// time order, which State::Step depends on.
std::vector<LocationScriptStep> ParseLocationScript(std::string_view source, const std::string& name) {
    std::vector<LocationScriptStep> steps;
    std::istringstream in{std::string(source)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Counting \r as blank lets empty lines with Windows line ends pass silently. The second
        // search cannot fail, since the first has found a visible character.
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        std::istringstream fields(line);
        ScriptStep s;
        std::string rest;
        // Exactly four numbers are wanted, so a fifth field fails the line. The negated range
        // tests also catch NaN, for which every comparison is false. Equal times are allowed;
        // after a step at 20, one at 10 is refused.
        if (!(fields >> s.at >> s.latitude >> s.longitude >> s.heading) || (fields >> rest) ||
            !std::isfinite(s.at) || !std::isfinite(s.heading) || !(std::fabs(s.latitude) <= 90) ||
            !(std::fabs(s.longitude) <= 180) || (!steps.empty() && s.at < steps.back().at)) {
            Debug::LogError(name + ":" + std::to_string(number) +
                            ": expected 'seconds latitude longitude heading' in time order; line skipped");
            continue;
        }
        steps.push_back(s);
    }
    return steps;
}

namespace {

struct State {
    bool configured = false;
    LocationSettings settings;
    LocationServiceStatus status = LocationServiceStatus::Stopped;
    std::string source;
    double startedAt = 0;
    LocationInfo last;
    std::vector<ScriptStep> script;
    std::unique_ptr<DeviceLocation> device;
    std::optional<double> deviceHeading;
    // The largest value stands for "not polled yet", so the first Poll goes through.
    uint64_t polledFrame = UINT64_MAX;
    bool compassOn = false;
    bool gyroOn = false;

    const LocationSettings& Settings() {
        if (!configured) {
            settings = platform::Settings::Load<LocationSettings>("Location");
            configured = true;
        }
        return settings;
    }

    void CloseGps() { device.reset(); }

    // Steps are in time order, so the last one that has begun wins. With steps at 0, 10 and 25, 12
    // seconds after the start gives the one at 10. Before the first step's time the first is used;
    // null means there is no script.
    const ScriptStep* Step(double now) const {
        const ScriptStep* at = nullptr;
        for (const ScriptStep& s : script)
            if (s.at <= now - startedAt) at = &s;
        return at ? at : (script.empty() ? nullptr : &script.front());
    }

    // Reads the settings field directly, so Settings() must have been called before.
    float SimulatedHeading() const {
        const ScriptStep* s = Step(Time::unscaledTime());
        return s ? s->heading : settings.simulatedHeading;
    }

    void PollGps() {
        if (!device) return;
        bool gotFix = false;
        if (!device->Poll(last, gotFix, deviceHeading)) {
            // A lost source is dropped and not reopened here; source keeps its name, and further
            // polls do nothing until the next Start.
            CloseGps();
            status = LocationServiceStatus::Failed;
            return;
        }
        // Opening a device is not enough to be Running: the first fix makes it so.
        if (gotFix && status == LocationServiceStatus::Initializing) status = LocationServiceStatus::Running;
    }

    void PollSimulated() {
        if (status != LocationServiceStatus::Initializing && status != LocationServiceStatus::Running) return;
        const double now = Time::unscaledTime();
        if (status == LocationServiceStatus::Initializing) {
            // With a start delay of 3 seconds, a poll at 2.9 stays Initializing, and one at 3
            // becomes Running and fills in a position at once. Script time also counts from Start,
            // so by then a step at 2 is already in force.
            if (now - startedAt < settings.simulatedStartSeconds) return;
            status = settings.simulatedFailure ? LocationServiceStatus::Failed : LocationServiceStatus::Running;
            if (status == LocationServiceStatus::Failed) return;
        }
        const ScriptStep* s = Step(now);
        last.latitude = s ? s->latitude : settings.simulatedLatitude;
        last.longitude = s ? s->longitude : settings.simulatedLongitude;
        last.horizontalAccuracy = 5;
        last.timestamp = now;
    }

    // At most once a frame.
    void Poll() {
        // Several reads within one frame therefore see the same position and heading.
        if (polledFrame == Time::frameCount()) return;
        polledFrame = Time::frameCount();
        if (source == "simulated") PollSimulated();
        else if (!source.empty()) PollGps();
    }
};

State& S() {
    static State s;
    return s;
}

}  // namespace

bool LocationService::isEnabledByUser() { return S().Settings().locationEnabled; }

LocationServiceStatus LocationService::status() {
    S().Poll();
    return S().status;
}

// Both arguments are ignored. Calling it again while Initializing or Running changes nothing, but
// after Failed or Stopped it begins afresh.
void LocationService::Start(float, float) {
    State& s = S();
    const LocationSettings& settings = s.Settings();
    if (s.status == LocationServiceStatus::Initializing || s.status == LocationServiceStatus::Running) return;
    s.CloseGps();
    s.deviceHeading.reset();
    s.last = {};
    s.startedAt = Time::unscaledTime();
    // Lets the new source be polled even if the old one was already polled in this frame.
    s.polledFrame = UINT64_MAX;
    s.status = LocationServiceStatus::Initializing;
    const std::string& want = settings.locationSource;
    if (want != "auto" && want != "gpsd" && want != "simulated")
        Debug::LogError("Location: unknown locationSource '" + want + "'; trying gpsd, then the simulation");
    if (want != "simulated") {
        std::string why;
        s.device = DeviceLocation::Open(settings, &why);
        if (s.device) {
            s.source = s.device->name();
            return;
        }
        // Only an explicit "gpsd" fails here; "auto" and unknown names fall through to the
        // simulation.
        if (want == "gpsd") {
            Debug::LogError("Location: " + why);
            s.source = "";
            s.status = LocationServiceStatus::Failed;
            return;
        }
        Debug::Log("Location: " + why + "; simulating");
    }
    s.source = "simulated";
    // Assigned even without a script name, so steps from an earlier start do not linger.
    s.script = settings.simulatedScript.empty() ? std::vector<ScriptStep>{} : ReadScript(settings.simulatedScript);
}

void LocationService::Stop() {
    State& s = S();
    s.CloseGps();
    // An empty source turns polling off. The last position stays readable until the next Start
    // clears it.
    s.source = "";
    s.status = LocationServiceStatus::Stopped;
}

LocationInfo LocationService::lastData() {
    S().Poll();
    return S().last;
}

std::string LocationService::sourceName() { return S().source; }

void LocationService::Configure(const LocationSettings& settings) {
    // A running source was opened with the old settings, so it is closed first; the caller must
    // Start again.
    Stop();
    S().settings = settings;
    S().configured = true;
}

void LocationService::Reset() {
    Stop();
    // The next use loads the settings afresh, dropping any given through Configure.
    S().configured = false;
    S().compassOn = false;
    S().gyroOn = false;
    S().deviceHeading.reset();
}

bool DeviceCompass::enabled() { return S().compassOn; }
void DeviceCompass::SetEnabled(bool on) { S().compassOn = on; }

bool DeviceCompass::fromDevice() {
    S().Poll();
    return S().deviceHeading.has_value();
}

float DeviceCompass::trueHeading() {
    State& s = S();
    if (!s.compassOn) return 0;
    s.Poll();
    if (s.deviceHeading) return static_cast<float>(*s.deviceHeading);
    // Called for its loading alone, because SimulatedHeading uses the stored settings as they are.
    s.Settings();
    return s.SimulatedHeading();
}

float DeviceCompass::magneticHeading() {
    State& s = S();
    if (!s.compassOn) return 0;
    float h = trueHeading();
    // Checked after trueHeading, whose poll may have just brought a device heading. Only a
    // simulated heading is corrected by the declination.
    if (!s.deviceHeading) h -= s.settings.simulatedDeclination;
    // Brings small negative results back into the circle: true 2 with declination 5 gives -3, then
    // 357.
    return std::fmod(h + 360.0f, 360.0f);
}

bool DeviceGyro::enabled() { return S().gyroOn; }
void DeviceGyro::SetEnabled(bool on) { S().gyroOn = on; }
// The same neutral rotation whether or not the gyro is enabled; the switch affects only enabled().
Quaternion DeviceGyro::attitude() { return Quaternion::identity(); }

}  // namespace platform
