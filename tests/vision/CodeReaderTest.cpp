/*
 * Checks that CodeReader gets the text out of the printed QR images in the content folder and
 * gives a reason when it cannot. Decode is called both with a file path and with bytes already in
 * memory; either way an empty result comes with an error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Files.h"
#include "platform/services/media/CodeReader.h"

namespace {

using platform::CodeReader;

// The source folder is fixed at build time, so the tests do not depend on the working directory.
std::string Content(const std::string& relative) { return std::string(QM_SOURCE_DIR) + "/content/" + relative; }

TEST(CodeReader, ReadsTheTextOfEachPrintedCode) {
    for (const char* id : {"00", "06", "23"}) {
        std::string error;
        auto text = CodeReader::Decode(Content(std::string("Targets/QR_AV9_") + id + ".png"), &error);
        ASSERT_TRUE(text) << id << ": " << error;
        // The text carries the number without leading zeros: file "06" holds "quillmoor:av9:6".
        EXPECT_EQ(*text, "quillmoor:av9:" + std::to_string(std::stoi(id)));
    }
}

struct NotACode {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
};

TEST(CodeReader, ReportsWhyThereIsNoCode) {
    auto picture = platform::Files::ReadAllBytes(Content("TapestryImages/Panel_05.png"));
    ASSERT_TRUE(picture);
    const NotACode cases[] = {
        {"a picture without a code", *picture, "no code found"},
        {"bytes that are no picture", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, "not a picture"},
        {"an empty file", {}, "empty file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CodeReader::Decode(c.bytes, &error)) << c.what;
        // The whole message is compared, so a change of wording in the reader has to be made here
        // too.
        EXPECT_EQ(error, c.reason) << c.what;
    }
}

TEST(CodeReader, MissingFileIsNone) {
    testing_support::TempDir dir;
    std::string error;
    EXPECT_FALSE(CodeReader::Decode(dir.path + "/none.png", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
