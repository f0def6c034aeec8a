#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/state/AVType.h"
#include "app/state/KDownloads.h"
#include "app/state/TrailData.h"

namespace app {

// One panel's entry in its trail's unlock list.
struct KUnlockable {
    std::string unlockableName;
    int32_t id = 0;
    bool isUnlocked = false;

    void Init(std::string _name, int32_t _id);

    template <class F> void Fields(F& f) {
        f("unlockableName", unlockableName);
        f("id", id);
        f("isUnlocked", isUnlocked);
    }
};

struct KUnlockables {
    std::vector<KUnlockable> data;

    // The first entry with this id, or none. Valid until the list changes.
    KUnlockable* GetUnlockable(int32_t ID);
    const KUnlockable* GetUnlockable(int32_t ID) const;
    // The entry every screen uses: a panel the list lacks (the content gained it
    // after the first run) gets a locked entry named `name` at the end.
    KUnlockable& GetOrAddUnlockable(int32_t ID, const std::string& name);

    template <class F> void Fields(F& f) { f("data", data); }
};

// The panel page the visitor opened last, offered again by the splash page.
struct LastOpenedPanel {
    AVType trail = AVType::NULL_;  // none yet
    int32_t id = 0;
    template <class F> void Fields(F& f) {
        f("trail", trail);
        f("id", id);
    }
};

struct FirstRunFlags {
    bool firstRun = true;
    template <class F> void Fields(F& f) { f("firstRun", firstRun); }
};

// The visitor's progress, stored whole as "UserProgress.json" after every change.
// The key names are those of files already stored, spelling included.
struct AppData {
    struct FeedbackDataResult {
        int32_t id = 0;
        std::string question;
        std::string answer;

        std::string ToString() const;

        template <class F> void Fields(F& f) {
            f("id", id);
            f("question", question);
            f("answer", answer);
        }
    };

    struct FeedbackDataResults {
        std::vector<FeedbackDataResult> data;
        std::string data_source;

        std::string ToString() const;

        template <class F> void Fields(F& f) {
            f("data", data);
            f("data_source", data_source);
        }
    };

    KUnlockables av9Unlockables;
    KUnlockables av10Unlockables;
    KUnlockables av11Unlockables;
    int32_t av9VisitedNumber = 0;
    int32_t av10VisitedNumber = 0;  // never changed; kept for the file's layout
    int32_t av11VisitedNumber = 0;
    // The panel taken to a camera scene; none in a new record (written as a panel
    // of empty values).
    std::shared_ptr<AudioDataAV9> selectedAV9Audio;
    std::shared_ptr<KidsTrailData> selectedAV11Panel;
    AVType retutnFromPage = AVType::NULL_;
    bool AV9TutotialViewed = false;
    bool AV10TutotialViewed = false;
    bool AV11TutotialViewed = false;
    bool AV11HTUPrompted = false;
    bool AV11StickerMovePrompt = false;
    bool AV11BinPrompted = false;
    bool QRScanPrompted = false;
    bool StickerScanPrompted = false;
    bool ArrowsPrompted = false;
    bool PinchZoomPrompted = false;
    KDownloads downloads;
    FirstRunFlags firstRunFlags;
    FeedbackDataResults dataResults;
    // Added later, after every older key: files written before them read as a
    // visitor who has not opened a page yet.
    LastOpenedPanel lastOpened;
    // Panel-trail panels whose page has been opened (av10Unlockables is the trail's own unlock).
    std::vector<int32_t> av10Opened;
    // The visitor's own setting (corner menu): transitions snap, loops hold still.
    bool reduceMotion = false;
    // The high-contrast look (corner menu).
    bool highContrast = false;
    // The visitor's language (a table in the content's Strings folder); older files read as English.
    std::string language = "en";
    // The text size step (corner menu): 0 normal, 1 large, 2 largest; others read as normal.
    int32_t textSize = 0;

    // The current record, loaded or made on first use. Go through this every
    // time rather than keeping the record: ClearData replaces its contents.
    static AppData& Data();
    // Writes the whole record; false (and an error in the log) when the write failed.
    static bool SaveData();

    // Opening an audio-trail panel: unlocks its entry and counts it in
    // av9VisitedNumber the first time only. True when it was locked before.
    bool VisitAV9Panel(int32_t id, const std::string& title);
    // Collecting a kids' trail sticker: the same, counted in av11VisitedNumber.
    bool CollectAV11Panel(int32_t id, const std::string& title);
    // Remembers the page opened (and, for the panel trail, that it was opened).
    void NoteOpened(AVType trail, int32_t id);
    bool AV10Opened(int32_t id) const;
    // Something to continue: a page opened or a sticker collected.
    bool HasProgress() const;
    // Puts the visitor's settings into effect (after a load, and when one changes).
    void ApplySettings() const;

    template <class F> void Fields(F& f) {
        f("av9Unlockables", av9Unlockables);
        f("av10Unlockables", av10Unlockables);
        f("av11Unlockables", av11Unlockables);
        f("av9VisitedNumber", av9VisitedNumber);
        f("av10VisitedNumber", av10VisitedNumber);
        f("av11VisitedNumber", av11VisitedNumber);
        f("selectedAV9Audio", selectedAV9Audio);
        f("selectedAV11Panel", selectedAV11Panel);
        f("retutnFromPage", retutnFromPage);
        f("AV9TutotialViewed", AV9TutotialViewed);
        f("AV10TutotialViewed", AV10TutotialViewed);
        f("AV11TutotialViewed", AV11TutotialViewed);
        f("AV11HTUPrompted", AV11HTUPrompted);
        f("AV11StickerMovePrompt", AV11StickerMovePrompt);
        f("AV11BinPrompted", AV11BinPrompted);
        f("QRScanPrompted", QRScanPrompted);
        f("StickerScanPrompted", StickerScanPrompted);
        f("ArrowsPrompted", ArrowsPrompted);
        f("PinchZoomPrompted", PinchZoomPrompted);
        f("downloads", downloads);
        f("firstRunFlags", firstRunFlags);
        f("dataResults", dataResults);
        f("lastOpened", lastOpened);
        f("av10Opened", av10Opened);
        f("reduceMotion", reduceMotion);
        f("highContrast", highContrast);
        f("language", language);
        f("textSize", textSize);
    }
};

}  // namespace app
