#pragma once

#include <string>

#include "app/state/AppData.h"
#include "app/state/TrailData.h"

namespace app {

// Owns the one progress record and its file in the persistent data folder.
// Everything here runs on the main thread.
class Data_Controller {
public:
    static inline const std::string FileName = "UserProgress.json";

    // The current record. The first use reads the file, or makes a new record
    // and writes it at once. A file that cannot be read as a record is moved
    // aside as "UserProgress.json.corrupt-<time>" and a new record is written.
    static AppData& userData();

    // Writes the whole record atomically. A failed write is logged and leaves the
    // record as it is; the next save tries again.
    static bool SaveData();

    // Replaces the record by a new one and writes it at once.
    static void ClearData();

    // The first-run initialisation of a new record: one locked entry per panel,
    // in content order, for each trail; the selected panels become the panels
    // with id 0; then saves. Does nothing once it has run (until ClearData).
    // True when it ran.
    static bool InitialiseFirstRun(const AV9Data& av9, const AV10Data& av10, const AV11Data& av11);

    // After the content changed (an exhibition update): a locked entry for each
    // panel that has none yet, added after the others; entries of panels the
    // content no longer has are kept as they are. Saves when it added any. The
    // number added.
    static int AddEntriesForNewPanels(const AV9Data& av9, const AV10Data& av10, const AV11Data& av11);

    // Where the record is stored: the data folder joined with FileName.
    static std::string FilePath();

    // Forgets the record in memory, so the next use reads the data folder again.
    // The record is also re-read by itself when the data folder changes (which
    // the app does only before its first scene).
    static void ResetForTests();
};

}  // namespace app
