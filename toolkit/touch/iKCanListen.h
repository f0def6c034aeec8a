#pragma once

#include <functional>
#include <memory>

namespace Kest {

// A callback without arguments that can be handed to a control and taken back
// later: copies of one listener are the same listener.
class KListener {
public:
    KListener() = default;
    KListener(std::function<void()> fn) : fn_(std::make_shared<std::function<void()>>(std::move(fn))) {}

    void operator()() const {
        if (fn_ && *fn_) (*fn_)();
    }
    explicit operator bool() const { return fn_ && *fn_; }
    bool operator==(const KListener& o) const { return fn_ == o.fn_; }

private:
    std::shared_ptr<std::function<void()>> fn_;
};

// A control whose click can be listened to from code.
class iKCanListen {
public:
    virtual ~iKCanListen() = default;
    virtual void SetListener(const KListener& listener) = 0;
    virtual void RemoveListener(const KListener& listener) = 0;
};

}  // namespace Kest
