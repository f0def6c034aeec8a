/*
 * Turns a timed narration text into sentences, shows them as rows and keeps one row highlighted in
 * step with the player. SetTranscript copies the parsed lines and builds rows_ in the same order,
 * so one index serves both a sentence and its row. Each frame Update turns the played time into an
 * index with LineAt and passes it to Highlight, which repaints the rows concerned and scrolls with
 * KeepInView. A tap goes the other way: SeekToLine moves the player, then highlights at once.
 */
#include "toolkit/ui/KUI_Transcript.h"

#include <charconv>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/scene/ui/Accessible.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/LayoutGroup.h"
#include "toolkit/ui/KUI_Button.h"
#include "toolkit/ui/KUI_MediaPlayer.h"

namespace Kest {

namespace {

// Drops '\r' too, so a text with Windows line ends parses the same.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "1:02.5" -> 62.5, "7" -> 7; none for anything else.
std::optional<float> ParseTime(std::string_view t) {
    double minutes = 0;
    size_t colon = t.find(':');
    if (colon != std::string_view::npos) {
        std::string_view m = t.substr(0, colon);
        int whole = 0;
        auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), whole);
        // from_chars stops without an error at the first character it cannot use, so the check on
        // end is what refuses "1x:02"; the sign check refuses "-1:02".
        if (ec != std::errc() || end != m.data() + m.size() || whole < 0 || m.empty()) return std::nullopt;
        minutes = whole;
        t.remove_prefix(colon + 1);
        // Seconds under a minute are written with two digits: "1:02", not "1:2".
        if (t.size() < 2 || t[0] < '0' || t[0] > '5' || t[1] < '0' || t[1] > '9') return std::nullopt;
    }
    // A digit must come first: from_chars alone would also take "-5" or "inf".
    if (t.empty() || t[0] < '0' || t[0] > '9') return std::nullopt;
    double seconds = 0;
    // The fixed format leaves an exponent unread, so "1e3" stops at the 'e' and fails the check on
    // end.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds, std::chars_format::fixed);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(seconds)) return std::nullopt;
    // Catches longer numbers whose first two digits pass, such as "1:100"; without a colon, "90"
    // is fine.
    if (colon != std::string_view::npos && seconds >= 60) return std::nullopt;
    return static_cast<float>(minutes * 60 + seconds);
}

}  // namespace

// Stops at the first bad line and returns nothing of what it had read; error is written only on
// failure.
std::optional<KTranscript> KTranscript::Parse(std::string_view text, std::string* error) {
    KTranscript out;
    int number = 0;
    auto fail = [&](const std::string& why) -> std::optional<KTranscript> {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    // A UTF-8 byte order mark would otherwise stick to the first time and make it unreadable.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        // Counted before blank and '#' lines are skipped, so a message gives the line as an editor
        // numbers it.
        ++number;
        size_t nl = text.find('\n');
        std::string_view line = Trim(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty() || line.front() == '#') continue;
        size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) return fail("a time and then the sentence, as in \"0:04.20 The river...\"");
        std::optional<float> start = ParseTime(line.substr(0, gap));
        if (!start) return fail("\"" + std::string(line.substr(0, gap)) + "\" is not a time (write m:ss.ss)");
        std::string_view words = Trim(line.substr(gap));
        if (words.empty()) return fail("no sentence after the time");
        // Equal times pass; LineAt relies on this order.
        if (!out.lines.empty() && *start < out.lines.back().start)
            return fail("starts before the sentence above it");
        out.lines.push_back({*start, std::string(words)});
    }
    if (out.lines.empty()) {
        number = 0;
        if (error) *error = "no sentences";
        return std::nullopt;
    }
    return out;
}

// Stops at the first later start, so it needs the order Parse enforces. With starts 0, 4 and 9,
// second 3.9 gives 0 and second 4 gives 1; of equal starts the last wins.
int KTranscript::LineAt(float seconds) const {
    int found = -1;
    for (size_t i = 0; i < lines.size() && lines[i].start <= seconds; ++i) found = static_cast<int>(i);
    return found;
}

std::string KTranscript::CheckTimes(float length) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start >= length)
            return "sentence " + std::to_string(i + 1) + " starts at " + KUI_MediaPlayer::FormatTime(lines[i].start) +
                   ", after the sound's end (" + KUI_MediaPlayer::FormatTime(length) + ")";
    return "";
}

void KUI_Transcript::SetTranscript(const KTranscript* transcript) {
    for (auto& row : rows_)
        if (row) {
            // Out of the layout now; gone at the end of the frame.
            row->SetActive(false);
            platform::Object::Destroy(row.get());
        }
    rows_.clear();
    // Highlight ignores an index equal to current_, so without this reset a new row could stay
    // unpainted.
    current_ = -1;
    transcript_ = transcript ? *transcript : KTranscript{};
    platform::RectTransform* parent = lineParent.get();
    // Without a column the transcript is still kept: SeekToLine works, but there are no rows to
    // paint.
    if (!parent) return;
    for (size_t i = 0; i < transcript_.lines.size(); ++i) {
        platform::RectTransform* rt = platform::CreateUIObject("Sentence", parent->gameObject());
        platform::GameObject* row = rt->gameObject();
        auto* back = row->AddComponent<platform::Image>();
        back->SetColor(platform::Color::clear());
        auto* pad = row->AddComponent<platform::VerticalLayoutGroup>();
        pad->padding = {16, 16, 8, 8};
        pad->childForceExpandHeight = false;
        platform::GameObject* textObject = platform::CreateUIObject("Text", row)->gameObject();
        auto* label = textObject->AddComponent<platform::RichTextLabel>();
        label->SetRichText(false);
        label->SetText(transcript_.lines[i].text);
        label->SetFontSize(fontSize);
        label->SetColor(textColour);
        label->lineSpacing = 1.12f;
        label->raycastTarget = false;
        platform::Accessible::Describe(row, transcript_.lines[i].text, platform::AccessibleRole::Text);
        auto* button = row->AddComponent<KUI_TButton>();
        int index = static_cast<int>(i);
        button->onClick.AddPersistentListener([this, index] { SeekToLine(index); }, this);
        rows_.emplace_back(row);
    }
}

platform::GameObject* KUI_Transcript::Row(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<size_t>(index)].get();
}

void KUI_Transcript::SeekToLine(int index) {
    if (index < 0 || index >= static_cast<int>(transcript_.lines.size())) return;
    KUI_MediaPlayer* p = player.get();
    if (!p) return;
    p->SeekTo(transcript_.lines[static_cast<size_t>(index)].start);
    if (!p->isPlaying) p->Play();
    Highlight(index);
}

void KUI_Transcript::Highlight(int index) {
    // Update calls this each frame; leaving early means the view is scrolled only when the
    // sentence changes, so the reader can scroll in between.
    if (index == current_) return;
    auto paint = [this](int i, bool on) {
        platform::GameObject* row = Row(i);
        if (!row) return;
        if (auto* back = row->GetComponent<platform::Image>()) back->SetColor(on ? currentBackground : platform::Color::clear());
        if (auto* label = row->GetComponentInChildren<platform::RichTextLabel>(true))
            label->SetColor(on ? currentColour : textColour);
    };
    paint(current_, false);
    current_ = index;
    paint(current_, true);
    KeepInView(current_);
}

void KUI_Transcript::KeepInView(int index) {
    platform::ScrollRect* s = scroll.get();
    platform::GameObject* row = Row(index);
    if (!s || !row || !s->content || !s->viewport) return;
    platform::RectTransform* content = s->content.get();
    platform::RectTransform* view = s->viewport.get();
    // Compared in world units (y up), then turned into the content's own units.
    auto r = row->GetComponent<platform::RectTransform>()->GetWorldCorners();
    auto v = view->GetWorldCorners();
    const float viewHeight = v[1].y - v[0].y;
    if (viewHeight <= 0) return;
    const float scale = viewHeight / std::max(1.0f, view->rect().height);
    const float margin = 8 * scale;
    float shift = 0;  // world units to move the content up
    // A row above the view, or too tall for it, is lined up at the top; one below it, at the
    // bottom. With scale 1 and a view from 0 to 100, a row from 110 to 130 gives 130 - 92 = 38,
    // and one from -30 to -10 gives -30 - 8 = -38.
    if (r[1].y - r[0].y > viewHeight - 2 * margin || r[1].y > v[1].y) shift = r[1].y - (v[1].y - margin);
    else if (r[0].y < v[0].y) shift = r[0].y - (v[0].y + margin);
    if (shift == 0) return;
    const float maxScroll = std::max(0.0f, content->rect().height - view->rect().height);
    float y = std::clamp(content->anchoredPosition().y - shift / scale, 0.0f, maxScroll);
    // Ends a running scroll first, which could carry the content on from its new place.
    s->StopMovement();
    content->SetAnchoredPosition({content->anchoredPosition().x, y});
}

void KUI_Transcript::Update() {
    KUI_MediaPlayer* p = player.get();
    if (!p || transcript_.lines.empty()) return;
    // Paused keeps its sentence; a rewound player (never started) shows none.
    platform::AudioSource* source = p->audioSource.get();
    if (!source) return;
    bool rewound = !p->isPlaying && source->state() == platform::PlayState::Stopped;
    Highlight(rewound ? -1 : transcript_.LineAt(p->playedTime()));
}

}  // namespace Kest
