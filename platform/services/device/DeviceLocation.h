#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/services/device/Location.h"

namespace platform {

// The device's own position source behind the location service: gpsd on the
// desktop (device/desktop), the browser's geolocation in the web build.
class DeviceLocation {
public:
    // None when no source answers; `why` then says what was tried.
    static std::unique_ptr<DeviceLocation> Open(const LocationSettings& settings, std::string* why);
    virtual ~DeviceLocation() = default;
    // Takes what arrived since the last call: a fix into `fix` (true returned in
    // `gotFix`) and a heading when the device has one. False once the source is gone.
    virtual bool Poll(LocationInfo& fix, bool& gotFix, std::optional<double>& heading) = 0;
    // The source's name for `LocationService::sourceName()`.
    virtual std::string name() const = 0;
};

}  // namespace platform
