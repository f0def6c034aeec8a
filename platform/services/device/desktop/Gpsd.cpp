// Location from gpsd through libgps, when a daemon answers.
#include <gps.h>

#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/device/DeviceLocation.h"

namespace platform {

namespace {

// A gpsd session whose reports are read only inside Poll, on the caller's thread.
class Gpsd : public DeviceLocation {
public:
    ~Gpsd() override { gps_close(&data_); }
    bool Open(const LocationSettings& s) {
        std::memset(&data_, 0, sizeof data_);
        if (gps_open(s.gpsdHost.c_str(), s.gpsdPort.c_str(), &data_) != 0) return false;
        // Asks the daemon to stream its reports as JSON; without this request no fixes would
        // follow.
        gps_stream(&data_, WATCH_ENABLE | WATCH_JSON, nullptr);
        open_ = true;
        return true;
    }
    bool Poll(LocationInfo& fix, bool& gotFix, std::optional<double>& heading) override {
        // A timeout of 0 makes this a check without waiting. The loop drains what has arrived, so
        // when several reports are queued the newest usable fix wins.
        while (gps_waiting(&data_, 0)) {
            // A failed read means the connection is lost; false tells the caller that this source
            // is finished.
            if (gps_read(&data_, nullptr, 0) < 0) {
                Debug::LogError("Location: gpsd went away");
                return false;
            }
            const gps_data_t& d = data_;
            if ((d.set & ATTITUDE_SET) && std::isfinite(d.attitude.heading)) heading = d.attitude.heading;
            // Coordinates count only from a 2D fix upwards. libgps marks unknown values as NaN,
            // hence the finite checks; an unknown altitude or accuracy becomes 0 instead of
            // rejecting the fix.
            if (d.fix.mode >= MODE_2D && std::isfinite(d.fix.latitude) && std::isfinite(d.fix.longitude)) {
                fix.latitude = d.fix.latitude;
                fix.longitude = d.fix.longitude;
                fix.altitude = std::isfinite(d.fix.altMSL) ? d.fix.altMSL : 0;
                fix.horizontalAccuracy = std::isfinite(d.fix.eph) ? static_cast<float>(d.fix.eph) : 0;
                fix.timestamp = Time::unscaledTime();
                gotFix = true;
            }
        }
        return true;
    }
    std::string name() const override { return "gpsd"; }

private:
    gps_data_t data_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<DeviceLocation> DeviceLocation::Open(const LocationSettings& settings, std::string* why) {
    auto g = std::make_unique<Gpsd>();
    if (g->Open(settings)) return g;
    if (why) *why = "no gpsd answers at " + settings.gpsdHost + ":" + settings.gpsdPort;
    return nullptr;
}

}  // namespace platform
