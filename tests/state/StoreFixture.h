/*
 * Sets up tests of the saved progress: the persistent data path points to a temporary folder,
 * where a test can seed UserProgress.json or read it back. A test that has already used the store
 * calls Relaunch after WriteFile, so that the new text is read.
 */
#pragma once

#include <string>

#include "TestSupport.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"

// A fresh data folder and a store that has not read it yet.
class StoreTest : public ::testing::Test {
protected:
    // dir is a member and so exists before this body runs. The path has to be set before the store
    // is first used.
    StoreTest() {
        platform::Application::SetPersistentDataPath(dir.path);
        app::Data_Controller::ResetForTests();
    }
    // The store is shared by the whole process, so its state would otherwise reach the next test.
    ~StoreTest() override { app::Data_Controller::ResetForTests(); }

    std::string FilePath() const { return dir.File("UserProgress.json"); }
    // A missing file gives a marker text, so a comparison fails with a readable message.
    std::string FileText() const { return platform::Files::ReadAllText(FilePath()).value_or("<no file>"); }
    // ASSERT_TRUE leaves only this function: after a failed write the test is marked as failed but
    // runs on.
    void WriteFile(const std::string& text) const { ASSERT_TRUE(platform::Files::WriteAllText(FilePath(), text)); }
    // The next use of the store reads the folder again, as a new launch would.
    void Relaunch() const { app::Data_Controller::ResetForTests(); }

    testing_support::LogCapture log;
    testing_support::TempDir dir;
};

// The file a fresh install writes, key for key.
inline const std::string kFreshFile =
    R"({"av9Unlockables":{"data":[]},"av10Unlockables":{"data":[]},"av11Unlockables":{"data":[]},)"
    R"("av9VisitedNumber":0,"av10VisitedNumber":0,"av11VisitedNumber":0,)"
    R"("selectedAV9Audio":{"id":0,"kGraphIndex":0,"trailNumber":0,"title":"","mainImage":"","audioFile":"",)"
    R"("summary":"","tapestry_info":"","stitcherName":"","date":"","audioFile2":"","zoomPivot":{"x":0,"y":0},)"
    R"("zoomIn":false,"zoomImageName":"","QRCodeName":""},)"
    R"("selectedAV11Panel":{"id":0,"kGraphIndex":0,"trailNumber":0,"title":"","mainImage":"","summary":"",)"
    R"("collectableImage":"","stitcherName":"","date":"","audioFile":""},)"
    R"("retutnFromPage":-1,"AV9TutotialViewed":false,"AV10TutotialViewed":false,"AV11TutotialViewed":false,)"
    R"("AV11HTUPrompted":false,"AV11StickerMovePrompt":false,"AV11BinPrompted":false,"QRScanPrompted":false,)"
    R"("StickerScanPrompted":false,"ArrowsPrompted":false,"PinchZoomPrompted":false,"downloads":{"data":[]},)"
    R"("firstRunFlags":{"firstRun":true},"dataResults":{"data":[],"data_source":""},)"
    R"("lastOpened":{"trail":-1,"id":0},"av10Opened":[],"reduceMotion":false,"highContrast":false,"language":"en","textSize":0})";
