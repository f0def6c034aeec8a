#pragma once

// Internal: the enabled components of one kind, in the order they were enabled.

#include <algorithm>
#include <vector>

namespace platform {

template <class T> class LiveList {
public:
    void Add(T* t) {
        if (std::find(items_.begin(), items_.end(), t) == items_.end()) items_.push_back(t);
    }
    void Remove(T* t) { std::erase(items_, t); }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
};

}  // namespace platform
