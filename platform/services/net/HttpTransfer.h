#pragma once

// What both transfer engines (curl on the desktop, fetch in the browser) share:
// the settings, the targets being written, the "<target>.part" file and the cap.
#include <cstdint>
#include <cstdio>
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

// One request's answer on its way: into the body (up to the cap) or into the part file.
struct Transfer {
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
};

// The engine's side (net/desktop, net/browser): its Impl is a Transfer.
Transfer& TransferOf(HttpRequest::Impl& m);
// Starts the transfer after Begin; a failure completes the request.
void Start(HttpRequest::Impl& m);
// Stops the transfer if it runs and lets its resources go (the part file too).
void Release(HttpRequest::Impl& m);

}  // namespace http
}  // namespace platform
