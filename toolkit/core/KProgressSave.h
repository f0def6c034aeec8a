#pragma once

#include <functional>

// The program's progress record lives above the toolkit; the program tells the
// toolkit how to save it, so that toolkit work that changed it (a content fetch,
// the download list) can write it at once.
struct KProgressSave {
    static void Set(std::function<bool()> save) { Saver() = std::move(save); }
    // False when nothing is set or the save failed.
    static bool Run() { return Saver() ? Saver()() : false; }

private:
    static std::function<bool()>& Saver() {
        static std::function<bool()> saver;
        return saver;
    }
};
