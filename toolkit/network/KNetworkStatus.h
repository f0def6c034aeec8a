#pragma once

#include <cstdint>
#include <string>

namespace Kest {

// The body of the network-check answer.
struct KNetworkStatus {
    int32_t status = 0;  // 200 and 202 are accepted
    std::string message;

    template <class F> void Fields(F& f) {
        f("status", status);
        f("message", message);
    }
    // "Status: 200 Messageready" (no separator after "Message").
    std::string ToString() const { return "Status: " + std::to_string(status) + " Message" + message; }
};

// The same answer as the content fetch reads it.
struct NetworkResponse {
    int32_t status = 0;
    std::string message;

    template <class F> void Fields(F& f) {
        f("status", status);
        f("message", message);
    }
};

}  // namespace Kest
