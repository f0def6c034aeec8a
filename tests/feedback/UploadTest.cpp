/*
 * Sends submissions to a LoopbackServer on this machine and checks both ends: what is left in the
 * outbox, and which rows the server's data folder exports. Settings have to be written before a
 * scene is loaded, because the scene reads them as it starts. Submissions come either from taps in
 * the survey or straight from Outbox().Add, and loading a scene sends what already waits. Settle
 * then runs frames until the uploader is idle. Each test ends with exactly one stored row,
 * whatever failed, was repeated or was refused on the way.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "FeedbackFixture.h"
#include "LoopbackServer.h"
#include "app/feedback/UploadFeedback.h"
#include "app/scenes/SplashScene.h"

using namespace feedback_test;
using platform::LogType;

namespace {

// Texts a form must carry unchanged: spaces, the form's own signs, quotes and
// letters beyond ASCII.
const char* kAwkwardSurvey = R"({
  "rateFeedback": {"feedbackOptions": ["Poor & tired", "a=b+c", "Très \"bien\""]},
  "polarFeedback": {"feedbackOptions": ["Ja, gern", "Nej tak — ærligt"]},
  "data": [
    {"id": 1, "question": "Bed & breakfast? 1+1=2 \"quoted\"", "feedbackType": 0},
    {"id": 2, "question": "Smørrebrød in Łódź?", "feedbackType": 2}
  ]})";

class UploadTest : public FeedbackTest {
protected:
    // The guide is the default for these tests; the station test calls UseStation later, before it
    // loads its scene.
    UploadTest() { UseGuide(); }
    // The address is put into the JSON as it is, so it must not contain characters that need
    // escaping. Call this before opening the survey.
    void PointAt(const std::string& url) {
        SetSettings(R"({"feedbackURL": ")" + url + R"(", "feedbackResendInterval": 0})");
    }
    // Searched for at each call, so no pointer is kept across a scene change. The result is null
    // while no scene with an uploader is loaded.
    app::UploadFeedback* Uploader() { return platform::FindObjectOfType<app::UploadFeedback>(); }
    // Frames until the uploader has nothing under way (bounded by wall-clock time).
    bool Settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A frame runs before the first check, so that a send requested just before gets the
        // chance to begin. Checking first could take an uploader that has not started yet for one
        // that has finished.
        do {
            rt.Step();
            // Frames alone would pass much faster than a real transfer; the short sleep leaves the
            // server time to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            app::UploadFeedback* up = Uploader();
            // A missing uploader counts as not settled, so a scene without one runs into the time
            // limit and returns false.
            if (up && !up->isSending()) return true;
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    // Fits kAwkwardSurvey only, since ids and answer texts must match the boxes on screen.
    void AnswerBoth() {
        Tap(Answer(1, "a=b+c"));
        Tap(Answer(2, "Nej tak — ærligt"));
    }
    // A quoted CSV field.
    static std::string Csv(const std::string& text) {
        // Wraps the text in quotes and doubles those inside it: say "hi" becomes "say ""hi""".
        std::string out = "\"";
        for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    }

    // Belongs to the fixture and so outlives each server made in a test. A second server can be
    // given the same folder, and the rows can be exported from it.
    testing_support::TempDir serverData;
};

TEST_F(UploadTest, AnswersArriveAtTheServerAsTheVisitorSawThem) {
    LoopbackServer server(serverData.path);
    ASSERT_TRUE(server.started());
    PointAt(server.FeedbackURL());
    SetQuestions(kAwkwardSurvey);
    ASSERT_NE(OpenSurvey(4), nullptr);
    AnswerBoth();
    Tap(SubmitPath());
    // Checked before Settle, so the thanks must not depend on the server's answer.
    EXPECT_TRUE(Find("FeedbackCanvas/Submitted")->activeSelf()) << "thanked at once";
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Outbox().Pending().empty()) << "stored, so no longer waiting";
    EXPECT_TRUE(log.Contains(LogType::Log, "Status was: REMOTE_SUCCESS"));
    EXPECT_TRUE(log.Contains(LogType::Log, "Data submitted: {")) << "the server's answer is passed on";

    const std::string csv = LoopbackServer::ExportFeedback(serverData.path);
    EXPECT_EQ(LoopbackServer::Rows(csv), 1) << csv;
    // A field may be exported with or without quotes, so either form is accepted for each text.
    for (const char* text : {"Bed & breakfast? 1+1=2 \"quoted\"", "Smørrebrød in Łódź?", "a=b+c", "Nej tak — ærligt"})
        EXPECT_TRUE(csv.find(Csv(text)) != std::string::npos || csv.find(text) != std::string::npos)
            << text << " in\n" << csv;
    // The end of the line: the source, then the answers in the order of the questions. Neither
    // answer holds a comma or a quote, so they are expected bare, and either kind of line ending
    // will do.
    const std::string row = ",guide,a=b+c,Nej tak — ærligt";
    EXPECT_TRUE(csv.find(row + "\r\n") != std::string::npos || csv.find(row + "\n") != std::string::npos) << csv;
}

TEST_F(UploadTest, ASubmissionMadeWhileTheServerIsDownIsSentOnceAtTheNextStart) {
    int port = 0;
    {
        LoopbackServer probe(serverData.path);  // a port on which nothing listens once it stops
        ASSERT_TRUE(probe.started());
        port = probe.port();
    }
    PointAt("http://127.0.0.1:" + std::to_string(port) + "/api/feedback");
    SetQuestions(kAwkwardSurvey);
    ASSERT_NE(OpenSurvey(4), nullptr);
    AnswerBoth();
    Tap(SubmitPath());
    // A failed send settles too: the uploader goes idle and leaves the entry where it is instead
    // of trying again at once.
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(log.Contains(LogType::Log, "Status was: REMOTE_FAIL"));
    EXPECT_TRUE(log.Contains(LogType::Log, "Data submitted: ")) << "the caller hears once, with none";
    ASSERT_EQ(Outbox().Pending().size(), 1u) << "kept for later";

    // The settings still name the old port, so the server has to come up on exactly that one.
    LoopbackServer server(serverData.path, port);
    ASSERT_TRUE(server.started());
    ASSERT_NE(OpenSurvey(4), nullptr);  // the next start of the survey
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Outbox().Pending().empty());
    ASSERT_NE(OpenSurvey(4), nullptr);  // and another: nothing is sent twice
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LoopbackServer::Rows(LoopbackServer::ExportFeedback(serverData.path)), 1);
}

TEST_F(UploadTest, ASubmissionSentAgainAfterItsAnswerWasLostIsStoredOnce) {
    LoopbackServer server(serverData.path);
    ASSERT_TRUE(server.started());
    PointAt(server.FeedbackURL());
    auto stored = Outbox().Add(R"({"data":[{"id":0,"question":"Q","answer":"A"}],"data_source":"guide"})", "guide");
    ASSERT_TRUE(stored.has_value());
    // The content is saved now because a successful send deletes the file, and the test has to put
    // back exactly the same entry.
    const std::string kept = platform::Files::ReadAllText(stored->path).value_or("");
    ASSERT_NE(OpenSurvey(4), nullptr);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Outbox().Pending().empty());
    // As if the server's answer had never arrived: the entry is still there.
    ASSERT_TRUE(platform::Files::WriteAllText(stored->path, kept));
    Uploader()->SendOutbox();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Outbox().Pending().empty());
    EXPECT_EQ(LoopbackServer::Rows(LoopbackServer::ExportFeedback(serverData.path)), 1);
}

// The refused entry is added first and is therefore the older one. If a refusal blocked the queue,
// the good entry behind it would never arrive.
TEST_F(UploadTest, ASubmissionTheServerRefusesIsSetAsideAndTheNextStillGoes) {
    LoopbackServer server(serverData.path);
    ASSERT_TRUE(server.started());
    PointAt(server.FeedbackURL());
    auto refused = Outbox().Add(R"({"data":[],"data_source":"guide"})", "guide");  // no answers: a 400
    auto good = Outbox().Add(R"({"data":[{"id":0,"question":"Q","answer":"A"}],"data_source":"guide"})", "guide");
    ASSERT_TRUE(refused && good);
    ASSERT_NE(OpenSurvey(4), nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Outbox().Pending().empty());
    EXPECT_TRUE(platform::Files::Exists(refused->path + app::UploadFeedback::RejectedSuffix)) << "kept for the staff";
    EXPECT_TRUE(log.Contains(LogType::Error, "the server refused submission " + refused->entry.id + " (400"));
    EXPECT_EQ(LoopbackServer::Rows(LoopbackServer::ExportFeedback(serverData.path)), 1);
}

// A sent entry that cannot be taken out of the outbox would be the oldest again
// and go out again frame after frame: the outbox stops until the next start.
TEST_F(UploadTest, ASentSubmissionThatCannotBeRemovedIsNotSentAgainInThisRun) {
    LoopbackServer server(serverData.path);
    ASSERT_TRUE(server.started());
    PointAt(server.FeedbackURL());
    auto stored = Outbox().Add(R"({"data":[{"id":0,"question":"Q","answer":"A"}],"data_source":"guide"})", "guide");
    ASSERT_TRUE(stored.has_value());
    // A folder this process may read but not change; as root, only a user without rights feels that.
    const std::string folder = platform::Path::GetDirectoryName(stored->path);
    // Opens each folder on the way up for passing through, or the user without rights could not
    // even reach the outbox. The loop ends at /tmp or at the root; the outbox folder itself is
    // then made read-only.
    for (std::string d = folder; d.size() > 1 && d != "/tmp"; d = platform::Path::GetDirectoryName(d)) ::chmod(d.c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    // The survey starts (settings and content read) with every right; the send it
    // starts then ends without the right to change the folder.
    ASSERT_NE(OpenSurvey(4), nullptr);
    const uid_t was = ::geteuid();
    // Root is not held back by folder permissions, so it gives up its rights for a while. For
    // other users the first half is already true and seteuid is not called.
    const bool dropped = was != 0 || ::seteuid(65534) == 0;
    ASSERT_TRUE(dropped);
    // From here to the restore the results go into variables. A fatal assertion in between would
    // leave the test early, with the rights dropped and the folder still read-only.
    const bool settled = Settle();
    Uploader()->SendOutbox();  // as the station's timer or the next submission would
    // Read right after SendOutbox without a frame in between, so it shows whether that call
    // started a send.
    const bool stillSettled = !Uploader()->isSending();
    // The rights come back before the chmod, since only the owner or root may change the folder's
    // mode.
    if (was == 0) (void)::seteuid(0);
    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(settled) << "the drain ends";
    EXPECT_TRUE(stillSettled) << "and does not start again in this run";
    EXPECT_TRUE(log.Contains(LogType::Error, "cannot remove " + stored->path)) << "said once";
    int posts = 0;
    // Counts the messages that begin with this text, one for each finished post. Two would mean
    // that the entry went out again.
    for (const auto& m : log.messages) posts += m.message.rfind("Status was: ", 0) == 0;
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(LoopbackServer::Rows(LoopbackServer::ExportFeedback(serverData.path)), 1);
    EXPECT_EQ(Outbox().Pending().size(), 1u) << "kept for the next start, where the server sees it as already stored";
}

TEST_F(UploadTest, TheGuideSendsWhatWaitsWhenItStarts) {
    LoopbackServer server(serverData.path);
    ASSERT_TRUE(server.started());
    PointAt(server.FeedbackURL());
    ASSERT_TRUE(Outbox().Add(R"({"data":[{"id":0,"question":"Q","answer":"A"}],"data_source":"guide"})", "guide"));
    // The list holds nothing but the splash scene, so index 0 loads it and the survey takes no
    // part in the sending.
    rt.SetBuildList({{"Splash", app::BuildSplashScene}});
    ASSERT_TRUE(rt.LoadSceneNow(0));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Outbox().Pending().empty());
    EXPECT_EQ(LoopbackServer::Rows(LoopbackServer::ExportFeedback(serverData.path)), 1);
}

TEST_F(UploadTest, TheStationTriesAgainOnItsTimerWhileItRestsOnTheSplashPage) {
    int port = 0;
    {
        LoopbackServer probe(serverData.path);
        ASSERT_TRUE(probe.started());
        port = probe.port();
    }
    // Written out instead of using PointAt, which sets the interval to 0; this test needs a timer
    // of 2 s.
    SetSettings(R"({"feedbackURL": "http://127.0.0.1:)" + std::to_string(port) +
                R"(/api/feedback", "feedbackResendInterval": 2})");
    auto stored = Outbox().Add(R"({"data":[{"id":0,"question":"Q","answer":"A"}],"data_source":"station"})", "station");
    ASSERT_TRUE(stored.has_value());
    UseStation();
    ASSERT_TRUE(rt.LoadSceneNow(0));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Outbox().Pending().size(), 1u) << "the first try at the start failed";

    LoopbackServer server(serverData.path, port);
    ASSERT_TRUE(server.started());
    // Just over the interval of 2 s, so the timer comes due once more. Nothing else asks for a
    // send here: no scene is loaded and no survey submitted.
    rt.StepSeconds(2.2);  // the timer's next try, on the same page
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Outbox().Pending().empty());
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_EQ(LoopbackServer::Rows(LoopbackServer::ExportFeedback(serverData.path)), 1);
}

}  // namespace
