#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/ContentLimits.h"
#include "platform/core/Json.h"
#include "platform/core/Vector.h"

namespace app {

// One panel of the panel trail, and the common part of an audio-trail panel.
struct AudioData {
    int32_t id = 0;
    int32_t kGraphIndex = 0;
    int32_t trailNumber = 0;
    std::string title;
    std::string mainImage;
    std::string audioFile;
    std::string summary;
    std::string tapestry_info;
    std::string stitcherName;
    std::string date;

    template <class F> void Fields(F& f) {
        f("id", id);
        f("kGraphIndex", kGraphIndex);
        f("trailNumber", trailNumber);
        f("title", title);
        f("mainImage", mainImage);
        f("audioFile", audioFile);
        f("summary", summary);
        f("tapestry_info", tapestry_info);
        f("stitcherName", stitcherName);
        f("date", date);
    }
};

// One panel of the audio trail: the shared fields first, then its own.
struct AudioDataAV9 : AudioData {
    std::string audioFile2;
    platform::Vector2 zoomPivot;  // fraction of the zoom picture from its lower left corner
    bool zoomIn = false;
    std::string zoomImageName;
    std::string QRCodeName;  // "" = no printed code beside the panel

    template <class F> void Fields(F& f) {
        AudioData::Fields(f);
        f("audioFile2", audioFile2);
        f("zoomPivot", zoomPivot);
        f("zoomIn", zoomIn);
        f("zoomImageName", zoomImageName);
        f("QRCodeName", QRCodeName);
    }
};

// One panel of the kids' trail.
struct KidsTrailData {
    int32_t id = 0;
    int32_t kGraphIndex = 0;
    int32_t trailNumber = 0;
    std::string title;
    std::string mainImage;
    std::string summary;  // the clue
    std::string collectableImage;
    std::string stitcherName;
    std::string date;
    std::string audioFile;

    template <class F> void Fields(F& f) {
        f("id", id);
        f("kGraphIndex", kGraphIndex);
        f("trailNumber", trailNumber);
        f("title", title);
        f("mainImage", mainImage);
        f("summary", summary);
        f("collectableImage", collectableImage);
        f("stitcherName", stitcherName);
        f("date", date);
        f("audioFile", audioFile);
    }
};

// Panels are shared: a page, and the progress record's selected panel, hold the
// same record as the trail's list, and keep it alive after the list is gone.
// Read from a text, no entry is none (a null entry reads as a panel of empty values).
struct AudioTrailData {
    std::vector<std::shared_ptr<AudioData>> data;
    template <class F> void Fields(F& f) { f("data", data); }
};

struct AudioTrailDataAv9 {
    std::vector<std::shared_ptr<AudioDataAV9>> data;
    template <class F> void Fields(F& f) { f("data", data); }
};

struct AudioTrailDataAv11 {
    std::vector<std::shared_ptr<KidsTrailData>> data;
    template <class F> void Fields(F& f) { f("data", data); }
};

struct AV9Data {
    std::string trailName;
    std::string trailSummary;
    AudioTrailDataAv9 tapestryData;
    template <class F> void Fields(F& f) {
        f("trailName", trailName);
        f("trailSummary", trailSummary);
        f("tapestryData", tapestryData);
    }
};

struct AV10Data {
    std::string trailName;
    std::string trailSummary;
    AudioTrailData tapestryData;
    template <class F> void Fields(F& f) {
        f("trailName", trailName);
        f("trailSummary", trailSummary);
        f("tapestryData", tapestryData);
    }
};

struct AV11Data {
    std::string trailName;
    std::string trailSummary;
    AudioTrailDataAv11 tapestryData;
    template <class F> void Fields(F& f) {
        f("trailName", trailName);
        f("trailSummary", trailSummary);
        f("tapestryData", tapestryData);
    }
};

// A trail's texts in another language, Trails/<language>/<trail>.json: the same
// shape as the trail, with only the words (and the narrations that speak them)
// of each panel, found by its id. What a file leaves out stays as in English.
struct PanelTexts {
    int32_t id = 0;
    std::optional<std::string> title, summary, tapestry_info, stitcherName, date, audioFile, audioFile2;
    template <class F> void Fields(F& f) {
        f("id", id);
        f("title", title);
        f("summary", summary);
        f("tapestry_info", tapestry_info);
        f("stitcherName", stitcherName);
        f("date", date);
        f("audioFile", audioFile);
        f("audioFile2", audioFile2);
    }
};

struct TrailTexts {
    struct Panels {
        std::vector<PanelTexts> data;
        template <class F> void Fields(F& f) { f("data", data); }
    };
    std::optional<std::string> trailName, trailSummary;
    Panels tapestryData;
    template <class F> void Fields(F& f) {
        f("trailName", trailName);
        f("trailSummary", trailSummary);
        f("tapestryData", tapestryData);
    }
};

// Puts the texts over a trail's panels of the same id.
template <class TrailRecord> void ApplyTrailTexts(TrailRecord& record, const TrailTexts& texts) {
    auto put = [](std::string& to, const std::optional<std::string>& from) {
        if (from) to = *from;
    };
    put(record.trailName, texts.trailName);
    put(record.trailSummary, texts.trailSummary);
    for (const PanelTexts& t : texts.tapestryData.data)
        for (auto& panel : record.tapestryData.data) {
            if (!panel || panel->id != t.id) continue;
            put(panel->title, t.title);
            put(panel->summary, t.summary);
            put(panel->stitcherName, t.stitcherName);
            put(panel->date, t.date);
            put(panel->audioFile, t.audioFile);
            if constexpr (requires { panel->tapestry_info; }) put(panel->tapestry_info, t.tapestry_info);
            if constexpr (requires { panel->audioFile2; }) put(panel->audioFile2, t.audioFile2);
        }
}

namespace detail {
void LogUnreadableTrail(std::string_view trail, const std::string& error);
// The visitor's language's texts of the trail; none in English, or where the content has none for it.
std::optional<TrailTexts> LanguageTexts(std::string_view trail, const ContentLimits& limits);
}

// Parses a trail content text, in the visitor's language where the content has
// the trail's texts in it. A text that does not read as a trail, or is longer
// than the limits allow, is logged as an error naming `trail` and gives an empty
// trail: no cards, no pins.
template <class TrailRecord>
TrailRecord ReadTrail(std::string_view text, std::string_view trail, const ContentLimits& limits = {}) {
    platform::Json::Document doc;
    std::string error;
    TrailRecord record;
    if (std::string why = limits.Refusal(text.size()); !why.empty()) {
        detail::LogUnreadableTrail(trail, why);
        return record;
    }
    if (!doc.Parse(text, &error)) {
        detail::LogUnreadableTrail(trail, error);
        return record;
    }
    if (doc.root().kind() != platform::Json::Kind::Object) {
        detail::LogUnreadableTrail(trail, std::string("expected an object, found ") +
                                              platform::Json::Node::KindName(doc.root().kind()));
        return record;
    }
    if (!platform::Json::ReadValue(doc.root(), record, "", &error)) {
        detail::LogUnreadableTrail(trail, error);
        return TrailRecord{};
    }
    if (auto texts = detail::LanguageTexts(trail, limits)) ApplyTrailTexts(record, *texts);
    return record;
}

}  // namespace app
