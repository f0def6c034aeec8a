#pragma once

// What both transfer engines (curl on the desktop, fetch in the browser) share:
// the settings, the targets being written, the "<target>.part" file and the cap.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/services/net/Http.h"

namespace platform {

class Runtime;

namespace http {

struct State {
    std::optional<HttpSettings> settings;
    const Runtime* polledRuntime = nullptr;
    uint64_t polledFrame = 0;
    std::set<std::string> busyTargets;  // downloads writing right now
    int active = 0;
    // False when this frame has polled already.
    bool FirstPollThisFrame();
};
State& state();

std::string TargetKey(const std::string& path);

// One request's answer on its way: into the body (up to the cap) or into the
// part file. Each engine's HttpRequest::Impl is one.
struct Transfer {
    virtual ~Transfer() = default;
    // Starts the transfer after Begin; a failure completes the request.
    virtual void Start() = 0;
    // Stops the transfer if it runs and lets its resources go (the part file too).
    virtual void Release() = 0;

    HttpRequest* owner = nullptr;
    std::FILE* part = nullptr;
    std::string partPath;
    bool holdsTarget = false;
    int64_t cap = 0;
    bool overCap = false;
    bool writeFailed = false;

    // Claims the target and opens its part file; false with the reason.
    bool Begin(std::string* error);
    // Appends received bytes; false once over the cap or on a failed write.
    bool Append(const char* data, size_t bytes);
    // Closes the part file and, unless kept, removes it; gives the target back.
    void ReleasePart();
    std::string FailureText() const;
    // The whole answer came with `status`: completes the request by it.
    void Answered(long status);
};

// The engine's side (net/desktop, net/browser).
std::unique_ptr<Transfer> NewTransfer();

}  // namespace http
}  // namespace platform
