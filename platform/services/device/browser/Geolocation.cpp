// Location from the browser's geolocation: the page asks the visitor once, and
// fixes arrive from its event loop on the main thread between frames.
#include <emscripten.h>

#include "platform/core/Time.h"
#include "platform/services/device/DeviceLocation.h"

namespace platform {

namespace {

// A single slot between the browser's callbacks, which write it, and Poll, which reads it. A newer
// fix overwrites one not yet polled.
struct Latest {
    bool fresh = false;
    bool denied = false;
    LocationInfo fix;
    std::optional<double> heading;
};
Latest g_latest;

// Returns 0 when the browser has no geolocation, else 1. A watch already registered is kept, so a
// second call adds no second stream. Only error code 1, permission denied, is passed on; after
// other errors the watch simply goes on.
EM_JS(int, qm_geolocation_watch, (), {
    if (!navigator.geolocation) return 0;
    if (Module.qmGeoWatch !== undefined) return 1;
    Module.qmGeoWatch = navigator.geolocation.watchPosition(function (p) {
        var c = p.coords;
        // An unknown heading crosses as -1, because null and NaN would not survive as a usable
        // number; unknown altitude and accuracy become 0.
        Module._qm_geolocation_fix(c.latitude, c.longitude, c.altitude === null ? 0 : c.altitude, c.accuracy || 0,
                                   c.heading === null || isNaN(c.heading) ? -1 : c.heading);
    }, function (e) { if (e.code === 1) Module._qm_geolocation_denied(); }, { enableHighAccuracy: true });
    return 1;
});

EM_JS(void, qm_geolocation_stop, (), {
    if (Module.qmGeoWatch !== undefined) navigator.geolocation.clearWatch(Module.qmGeoWatch);
    Module.qmGeoWatch = undefined;
});

class Geolocation : public DeviceLocation {
public:
    ~Geolocation() override { qm_geolocation_stop(); }
    // False means the visitor refused and the source is finished; true without gotFix means
    // nothing new since the last call, and fix is left untouched.
    bool Poll(LocationInfo& fix, bool& gotFix, std::optional<double>& heading) override {
        if (g_latest.denied) return false;
        if (!g_latest.fresh) return true;
        g_latest.fresh = false;
        fix = g_latest.fix;
        // Stamped with the frame clock at the time of polling, as LocationInfo requires, not with
        // the browser's own time.
        fix.timestamp = Time::unscaledTime();
        gotFix = true;
        if (g_latest.heading) heading = g_latest.heading;
        return true;
    }
    std::string name() const override { return "browser"; }
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void qm_geolocation_fix(double lat, double lon, double alt, double accuracy,
                                                         double heading) {
    g_latest.fresh = true;
    g_latest.fix.latitude = lat;
    g_latest.fix.longitude = lon;
    g_latest.fix.altitude = alt;
    g_latest.fix.horizontalAccuracy = static_cast<float>(accuracy);
    // A negative heading means unknown, so the last known one stays.
    if (heading >= 0) g_latest.heading = heading;
}

extern "C" EMSCRIPTEN_KEEPALIVE void qm_geolocation_denied() { g_latest.denied = true; }

std::unique_ptr<DeviceLocation> DeviceLocation::Open(const LocationSettings&, std::string* why) {
    // Cleared before watching, so a refusal from an earlier session does not end this one. An
    // earlier Geolocation must be destroyed before this call: they share one watch, which its
    // destructor clears.
    g_latest = {};
    if (qm_geolocation_watch()) return std::make_unique<Geolocation>();
    if (why) *why = "this browser gives no location";
    return nullptr;
}

}  // namespace platform
