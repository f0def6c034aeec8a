/*
 * Does the file and logging work behind ReadTrail: it reports a trail that cannot be read, and
 * fetches the translated texts that are laid over the English record. When those are absent or
 * unreadable the result is nullopt, so the English words stay.
 */
#include "app/state/TrailData.h"

#include "app/state/UIStrings.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/services/resources/Resources.h"

namespace app::detail {

// The file a trail's text comes from, so the message leads staff to it.
std::string TrailFile(std::string_view trail) {
    const std::string base = platform::Path::Combine(platform::Application::contentPath(), "Trails/" + std::string(trail));
    // The first registered extension with an existing file wins. With no match the .json path is
    // returned, so the message still names a place to look.
    if (const platform::ResourceKind* kind = platform::Resources::KindOf<platform::TextAsset>())
        for (const std::string& ext : kind->extensions)
            if (platform::Files::Exists(base + ext)) return base + ext;
    return base + ".json";
}

void LogUnreadableTrail(std::string_view trail, const std::string& error) {
    platform::Debug::LogError("cannot read the content text of the trail " + std::string(trail) + ": " + error +
                              " (in " + TrailFile(trail) + "); showing it without panels");
}

std::optional<TrailTexts> LanguageTexts(std::string_view trail, const ContentLimits& limits) {
    const std::string& language = ui_text::Language();
    if (language == ui_text::kEnglish) return std::nullopt;
    const std::string rel = "Trails/" + language + "/" + std::string(trail) + ".json";
    const std::string path = platform::Path::Combine(platform::Application::contentPath(), rel);
    // A trail without a translation is normal, so nothing is logged here.
    if (!platform::Files::Exists(path)) return std::nullopt;
    std::string error;
    auto text = platform::Files::ReadAllText(path, &error);
    // Refusal gives an empty string for an accepted size, so parsing goes ahead only on an empty
    // error. A failed read skips this and keeps its own message for the log.
    if (text) error = limits.Refusal(text->size());
    std::optional<TrailTexts> texts;
    if (text && error.empty()) texts = platform::Json::FromJson<TrailTexts>(*text, &error);
    if (!texts)
        platform::Debug::LogError("cannot read the " + language + " texts of the trail " + std::string(trail) + " (" +
                                  path + "): " + error + "; showing it in English");
    return texts;
}

}  // namespace app::detail
