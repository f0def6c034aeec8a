#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/ScrollRect.h"
#include "platform/scene/ui/Text.h"

namespace Kest {

class KUI_MediaPlayer;

// The words of a narration, one sentence a line, each with the time it starts:
//   0:04.25 Legend says that Wenna, a healer, ...
// Times are [minutes:]seconds[.fraction]; blank lines and lines starting with
// '#' are skipped; the times must not go back.
struct KTranscript {
    struct Line {
        float start = 0;
        std::string text;
    };
    std::vector<Line> lines;

    // None, with the line number and the reason, when the text is not a transcript.
    static std::optional<KTranscript> Parse(std::string_view text, std::string* error = nullptr);
    // The sentence being spoken at `seconds`; -1 before the first.
    int LineAt(float seconds) const;
    // Problems with the times against a clip of `length` seconds ("" when none).
    std::string CheckTimes(float length) const;
};

// A narration's transcript under its player: one row per sentence, the one
// being spoken highlighted and kept in view; tapping a row plays from there.
class KUI_Transcript : public platform::Component {
public:
    platform::Ref<KUI_MediaPlayer> player;
    // The column the rows go into (a vertical layout sizes them).
    platform::Ref<platform::RectTransform> lineParent;
    // Scrolled so the current sentence stays in sight while it plays; may be none.
    platform::Ref<platform::ScrollRect> scroll;
    float fontSize = 34;
    platform::Color textColour = platform::Color(0.12f, 0.13f, 0.22f, 1);
    platform::Color currentColour = platform::Color(1, 1, 1, 1);
    platform::Color currentBackground = platform::Color(0.12f, 0.13f, 0.22f, 1);

    // Replaces the rows; none (or an empty transcript) leaves the column empty.
    void SetTranscript(const KTranscript* transcript);
    const KTranscript& transcript() const { return transcript_; }
    int currentLine() const { return current_; }
    // Plays the narration from the start of sentence `index`.
    void SeekToLine(int index);
    // The row of sentence `index` (its label is its child "Text").
    platform::GameObject* Row(int index) const;

protected:
    void Update() override;

private:
    void Highlight(int index);
    void KeepInView(int index);

    KTranscript transcript_;
    std::vector<platform::Ref<platform::GameObject>> rows_;
    int current_ = -1;
};

}  // namespace Kest
