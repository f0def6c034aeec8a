/*
 * Stands in for the audio, panel and kids pages so that a test can see which calls the trail list
 * makes on them. Each override appends one string to its page's own log, in call order, and the
 * test then searches or compares that log. The overrides do not call the base class, so a logged
 * "Show" proves the request and not that anything appeared.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/screens/TrailPages.h"

namespace screens_test {

// Trail pages that only note what the trail list asks of them.
struct PageCalls {
    std::vector<std::string> calls;
    // Compares whole entries, argument included: "setData 6" matches only that exact string, not
    // "setData".
    bool Has(const std::string& call) const {
        for (auto& c : calls)
            if (c == call) return true;
        return false;
    }
};

class RecordingAudioPage : public app::AudioTrailPage {
public:
    PageCalls log;
    std::shared_ptr<app::AudioDataAV9> data;
    void setData(std::shared_ptr<app::AudioDataAV9> d) override {
        data = d;
        // A null panel is noted as "setData -1", so the log tells it from a real id.
        log.calls.push_back("setData " + std::to_string(d ? d->id : -1));
    }
    void Show() override { log.calls.push_back("Show"); }
    void QuickShow() override { log.calls.push_back("QuickShow"); }
};

class RecordingPanelPage : public app::PanelTrailPage {
public:
    PageCalls log;
    void setData(std::shared_ptr<app::AudioData> d) override {
        log.calls.push_back("setData " + std::to_string(d ? d->id : -1));
    }
    void Show() override { log.calls.push_back("Show"); }
};

class RecordingKidsPage : public app::KidsTrailPage {
public:
    PageCalls log;
    void Setdata(std::shared_ptr<app::KidsTrailData> d) override {
        log.calls.push_back("Setdata " + std::to_string(d ? d->id : -1));
    }
    void FillCollectableList(const app::AV11Data& d) override {
        log.calls.push_back("FillCollectableList " + std::to_string(d.tapestryData.data.size()));
    }
    void ShowSplash() override { log.calls.push_back("ShowSplash"); }
    void QuickShowSplash() override { log.calls.push_back("QuickShowSplash"); }
    void ShowCollectable() override { log.calls.push_back("ShowCollectable"); }
    void QuickShowCollectable() override { log.calls.push_back("QuickShowCollectable"); }
};

}  // namespace screens_test
