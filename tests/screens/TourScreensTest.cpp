#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GuideProgram.h"
#include "TextLayoutCheck.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/Texture.h"

namespace {

using TextNote = platform::SceneRenderer::TextNote;

std::vector<TextNote> ReadNotes(const std::string& file) {
    return platform::SceneRenderer::ParseTextNotes(platform::Files::ReadAllText(file).value_or(""));
}

double Luminance(double r, double g, double b) {
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double ContrastRatio(const double a[3], const double b[3]) {
    double la = Luminance(a[0], a[1], a[2]), lb = Luminance(b[0], b[1], b[2]);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ContrastRatioTest, MatchesKnownPairs) {
    const double black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, grey[3] = {118, 118, 118};
    EXPECT_NEAR(ContrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(white, white), 1.0, 1e-9);
    // The lightest grey that still reads on white at 4.5:1.
    EXPECT_NEAR(ContrastRatio(grey, white), 4.54, 0.01);
}

// What one screenshot's texts measure: the colour behind a text is the commonest
// colour of the pixels in its box other than the text's own (and its family's mean); a text whose colour (over that) is nowhere in
// the box is covered by something drawn over it and not counted.
struct Finding {
    std::string shot, path, text;
    double ratio;
    int fg[3], bg[3];
};

std::vector<Finding> Measure(const std::string& shots, const std::string& name, int* measured) {
    std::vector<Finding> out;
    auto png = platform::Texture2D::LoadFromFile(shots + "/" + name + ".png");
    EXPECT_NE(png, nullptr) << name;
    if (!png) return out;
    const int w = png->width(), h = png->height();
    for (const TextNote& t : ReadNotes(shots + "/" + name + ".texts.tsv")) {
        if (t.covered || !t.shown()) continue;
        const platform::Rect box = *t.shown();
        float x0 = std::max(box.xMin(), 0.0f), y0 = std::max(box.yMin(), 0.0f);
        float x1 = std::min(box.xMax(), float(w)), y1 = std::min(box.yMax(), float(h));
        if (x1 - x0 < 2 || y1 - y0 < 2) continue;  // off the screen or clipped away
        const int tr = t.colour.r, tg = t.colour.g, tb = t.colour.b;
        std::map<int, std::vector<int>> bins;  // 4 bits a channel -> summed colour and count
        std::vector<platform::Color32> pixels;
        for (int y = int(y0); y < int(std::ceil(y1)) && y < h; ++y)
            for (int x = int(x0); x < int(std::ceil(x1)) && x < w; ++x) {
                platform::Color32 c = png->GetPixel32(x, y);
                pixels.push_back(c);
                // The glyphs' own pixels are not the ground.
                if (std::abs(c.r - tr) + std::abs(c.g - tg) + std::abs(c.b - tb) < 60) continue;
                auto& bin = bins[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
                if (bin.empty()) bin.assign(4, 0);
                bin[0] += c.r, bin[1] += c.g, bin[2] += c.b, bin[3] += 1;
            }
        if (bins.empty()) continue;
        auto most = std::max_element(bins.begin(), bins.end(),
                                     [](const auto& a, const auto& b) { return a.second[3] < b.second[3]; });
        const double mode[3] = {most->second[0] / double(most->second[3]), most->second[1] / double(most->second[3]),
                                most->second[2] / double(most->second[3])};
        // A woven or printed ground: the mean of the pixels of its colour family.
        double bg[3] = {0, 0, 0}, n = 0;
        for (const platform::Color32& c : pixels)
            if (std::abs(c.r - mode[0]) + std::abs(c.g - mode[1]) + std::abs(c.b - mode[2]) < 60)
                bg[0] += c.r, bg[1] += c.g, bg[2] += c.b, n += 1;
        for (double& v : bg) v /= n;
        const double alpha = t.colour.a / 255.0;
        double fg[3] = {tr * alpha + bg[0] * (1 - alpha), tg * alpha + bg[1] * (1 - alpha), tb * alpha + bg[2] * (1 - alpha)};
        bool seen = false;
        for (const platform::Color32& c : pixels)
            if (std::abs(c.r - fg[0]) + std::abs(c.g - fg[1]) + std::abs(c.b - fg[2]) < 48) seen = true;
        if (!seen || alpha < 0.05) continue;
        ++*measured;
        double ratio = ContrastRatio(fg, bg);
        if (ratio < 4.5)
            out.push_back({name, t.path, t.text, ratio, {int(fg[0]), int(fg[1]), int(fg[2])},
                           {int(bg[0]), int(bg[1]), int(bg[2])}});
    }
    return out;
}

// The station's survey through every question to its thank-you.
// Each drag moves the list by two thirds of a screen, so every question is seen
// at every text size; the last ones rest at the end.
const char* kStationVisit = R"(wait 1
screenshot station_splash
tap StationSplashCanvas/Start
wait 1.5
screenshot survey_1
tap FeedbackCanvas/Scroll/Viewport/Questions/Question 0/Answers/Good
drag 540 400 540 1700 0.6
wait 1.5
screenshot survey_2
drag 540 400 540 1700 0.6
wait 1.5
screenshot survey_3
drag 540 400 540 1700 0.6
wait 1.5
screenshot survey_4
drag 540 400 540 1700 0.6
wait 1.5
screenshot survey_5
drag 540 400 540 1700 0.6
wait 1.5
drag 540 400 540 1700 0.6
wait 1.5
screenshot survey_end
tap FeedbackCanvas/Scroll/Viewport/Questions/SubmitRow/Submit
wait 1
screenshot survey_unanswered
quit
)";

std::vector<std::string> ShotNames(const std::string& script) {
    std::vector<std::string> names;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("screenshot ", 0) == 0) names.push_back(line.substr(11));
    return names;
}

struct Look {
    bool high;
    const char* textSize;
};

// One run of the sample tour and of the station's survey for each look and text
// size, every screenshot checked twice: each text reads at 4.5:1 or more
// against what is behind it (standard look and high contrast), and each fits
// its room (TextLayoutFaults) at every text size.
class TourScreensTest : public testing_support::GuideProgramTest, public testing::WithParamInterface<Look> {};

TEST_P(TourScreensTest, EveryTextReadsAtFourAndAHalfToOneAndFitsItsRoom) {
    const Look look = GetParam();
    platform::Application::SetPersistentDataPath(dir.File("data"));
    app::Data_Controller::ResetForTests();
    app::AppData::Data().highContrast = look.high;
    ASSERT_TRUE(app::AppData::SaveData());
    app::Data_Controller::ResetForTests();

    auto tour = platform::Files::ReadAllText(std::string(QM_SOURCE_DIR) + "/content/Tour.txt");
    ASSERT_TRUE(tour.has_value());
    const std::string shots = dir.File("shots"), camera = dir.File("camera");
    const std::string frames = "'" + std::string(QM_BINARY_DIR) + "/bin/quillmoor-target-frames' --content '" +
                               std::string(QM_SOURCE_DIR) + "/content' --out '" + camera +
                               "' --only QR_AV9_00,Sticker_0 --gap 20 --frames-per-target 50 > /dev/null";
    ASSERT_EQ(std::system(frames.c_str()), 0);
    const std::string size = std::string("--text-size ") + look.textSize;
    ASSERT_EQ(RunGuide(*tour, "--screenshots '" + shots + "' --camera '" + camera + "' " + size), 0) << Output();
    std::vector<std::string> names = ShotNames(*tour);
    ASSERT_GT(names.size(), 10u);
    ASSERT_EQ(RunProgram("quillmoor-station", kStationVisit, "--screenshots '" + shots + "' " + size), 0) << Output();
    for (const std::string& name : ShotNames(kStationVisit)) names.push_back(name);

    int measured = 0;
    std::string report, layout;
    for (const std::string& name : names) {
        for (const Finding& f : Measure(shots, name, &measured)) {
            char line[512];
            std::snprintf(line, sizeof line, "%s %s \"%s\" %.2f:1 text %d,%d,%d on %d,%d,%d\n", f.shot.c_str(),
                          f.path.c_str(), f.text.substr(0, 40).c_str(), f.ratio, f.fg[0], f.fg[1], f.fg[2], f.bg[0],
                          f.bg[1], f.bg[2]);
            report += line;
        }
        auto png = platform::Texture2D::LoadFromFile(shots + "/" + name + ".png");
        ASSERT_NE(png, nullptr) << name;
        const std::string faults = screens_test::TextLayoutFaults(ReadNotes(shots + "/" + name + ".texts.tsv"),
                                                                  float(png->width()), float(png->height()));
        std::istringstream lines(faults);
        for (std::string line; std::getline(lines, line);) layout += name + ": " + line + "\n";
    }
    EXPECT_GT(measured, 50) << "too few texts measured";
    EXPECT_EQ(report, "") << (look.high ? "high contrast\n" : "standard look\n") << report;
    EXPECT_EQ(layout, "") << "text size " << look.textSize << "\n" << layout;
}

INSTANTIATE_TEST_SUITE_P(Looks, TourScreensTest,
                         testing::Values(Look{false, "normal"}, Look{true, "normal"}, Look{false, "large"},
                                         Look{false, "largest"}),
                         [](const auto& info) {
                             return std::string(info.param.high ? "HighContrast" : "Standard") + "_" +
                                    info.param.textSize;
                         });

}  // namespace
