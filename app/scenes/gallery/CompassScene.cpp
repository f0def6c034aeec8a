/*
 * Shows where real north lies while a scene camera slowly turns. The build function makes that
 * camera, a Compass that holds it and a readout component, then lays out a readings panel, a rose
 * with a needle and two buttons. Each frame the readout turns the camera, prints location and
 * headings, and sets the needle to the last averaged north. The buttons ask the Compass for
 * averages, and its callbacks pass each result to the readout through Take, so text and needle
 * hold the last mean until another comes.
 */
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "app/ar/Compass.h"
#include "app/scenes/SceneStyle.h"
#include "app/scenes/gallery/GalleryParts.h"
#include "app/scenes/gallery/GalleryScenes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/device/Location.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/Text.h"
#include "platform/scene/world/Camera.h"
#include "toolkit/ui/KUI_Button.h"

namespace app::gallery {

namespace st = scene_style;
using platform::GameObject;

namespace {

// Rounds to the given number of decimals and keeps trailing zeros, so the readings hold their
// width: 12 with one digit gives "12.0". A heading of 359.96 prints as "360.0", since the rounding
// does not wrap.
std::string Fixed(double v, int digits) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(digits);
    out << v;
    return out.str();
}

// Fills the readings panel every frame and turns the needle to the last mean.
class CompassReadout : public platform::Component {
public:
    platform::Ref<Compass> compass;
    platform::Ref<platform::RichTextLabel> readings;
    platform::Ref<platform::RichTextLabel> meanText;
    platform::Ref<platform::RectTransform> needle;
    platform::Ref<platform::Transform> turning;  // the scene camera, turning slowly
    float turnSpeed = 6;                          // degrees a second
    float mean = 0;
    // Tells a true mean of 0 from no measurement at all; until it is set, the needle is left
    // pointing straight up.
    bool haveMean = false;
    // A note added to the end of the mean text, with its own leading space; empty when there is
    // nothing to say.
    std::string measuring;

    // Only stores the result; the next Update shows it. The measuring note is left alone, because
    // a single measurement clears it while a repeating one keeps it.
    void Take(float north) {
        mean = north;
        haveMean = true;
    }

protected:
    void Update() override {
        // The angle comes from the running time and is not added up frame by frame, so uneven
        // frames cause no drift. At 6 degrees a second a turn takes 60 seconds; after 75 seconds
        // 450 wraps to 90.
        if (platform::Transform* t = turning.get())
            t->SetEulerAngles({0, std::fmod(static_cast<float>(platform::Time::time()) * turnSpeed, 360.0f), 0});
        const auto status = platform::LocationService::status();
        const platform::LocationInfo at = platform::LocationService::lastData();
        const std::string source = platform::LocationService::sourceName();
        std::string text = "Location service: <b>" + std::string(platform::LocationStatusName(status)) + "</b>";
        text += source.empty() ? "\n" : " (" + source + ")\n";
        // Coordinates are printed only while the service runs; in any other state the data fetched
        // above is ignored.
        if (status == platform::LocationServiceStatus::Running)
            text += "Where: " + Fixed(at.latitude, 5) + ", " + Fixed(at.longitude, 5) + "\n";
        else text += "Where: not known yet\n";
        if (compass) {
            text += "True heading: " + Fixed(compass->GetTrueHeading(), 1) + "   magnetic: " +
                    Fixed(compass->GetMagneticHeading(), 1) + "\n";
            // The camera was turned at the top of this method, so the angle printed here is this
            // frame's. It reads 0 when there is no camera to follow.
            text += "Camera turned " + Fixed(turning ? turning->eulerAngles().y : 0, 1) + "; north in the scene: " +
                    Fixed(compass->GetEngineNorth(), 1);
        }
        if (readings) readings->SetText(text);
        // The note follows either text, so a press before the first result reads "No measurement
        // yet (measuring...)".
        if (meanText)
            meanText->SetText(haveMean ? "Averaged north: " + Fixed(mean, 1) + " degrees" + measuring
                                       : "No measurement yet" + measuring);
        // Screen angles turn counter-clockwise; headings clockwise.
        if (needle && haveMean) needle->SetLocalEulerAngles({0, 0, -mean});
    }
};

}  // namespace

void BuildCompassScene(platform::Scene&) {
    GameObject* page = MakePage(4, "CompassCanvas",
                                "Where real north lies in the scene: the compass averages several headings round the "
                                "circle (359 and 1 give 0). Location comes from gpsd when a daemon answers, otherwise "
                                "from a simulated walk. Measure once, or repeat.");
    GameObject* content = page->transform()->Find("Content")->gameObject();
    SectionLabel(content, "Heading", "COMPASS AND LOCATION: the camera turns slowly", 40);

    GameObject* camObject = GameObject::Create("SceneCamera");
    auto* cam = camObject->AddComponent<platform::Camera>();
    // This camera clears nothing and, with an empty culling mask, draws nothing. It is there for
    // its transform, which gives the compass a direction to work from.
    cam->clearFlags = platform::CameraClearFlags::Nothing;
    cam->cullingMask = 0;
    GameObject* holder = GameObject::Create("Compass");
    auto* compass = holder->AddComponent<Compass>();
    compass->sceneCameara = cam;

    GameObject* panel = st::Placed("Readings", content, {0.5f, 1}, {0, -250}, {1080 - 2 * st::space::margin, 220})->gameObject();
    st::SlicedImage(panel, st::shape::rounded, st::shape::roundedBorder)->SetColor(st::white);
    platform::RectTransform* textRect = st::Stretched("Text", panel);
    textRect->SetOffsetMin({st::space::m, st::space::s});
    textRect->SetOffsetMax({-st::space::m, -st::space::s});
    // Readout and compass sit on one object, and the button callbacks keep bare pointers to both.
    auto* readout = holder->AddComponent<CompassReadout>();
    readout->compass = compass;
    // The very camera that the compass was given, so the printed turn and the compass work from
    // the same angle.
    readout->turning = camObject->transform();
    readout->readings = st::Label(textRect->gameObject(), "", st::type::caption, st::ink);

    // The rose: north at the top of the card; the needle shows the averaged north.
    GameObject* rose = st::Placed("Rose", content, {0.5f, 1}, {0, -700}, {520, 520})->gameObject();
    st::Icon(rose, "Shape_Circle", st::indigo);
    const char* marks[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        // A quarter turn (pi / 2) for each mark. With sine for x and cosine for y, angle 0 is at
        // the top and the marks run clockwise: N at (0, 205), E at (205, 0), S at (0, -205), W at
        // (-205, 0).
        const float a = i * 1.5707963f;
        st::Label(st::Placed(marks[i], rose, {0.5f, 0.5f}, {std::sin(a) * 205, std::cos(a) * 205}, {80, 70})->gameObject(),
                  marks[i], st::type::heading, i == 0 ? st::weld : st::linen, platform::FontStyle::Bold,
                  platform::TextAnchor::MiddleCenter);
    }
    // The needle is an empty holder centred on the rose, and only it is turned. Tip and tail are
    // its children, each half of the 330 length, so they meet at the middle and swing round the
    // hub together.
    platform::RectTransform* needle = st::Placed("Needle", rose, {0.5f, 0.5f}, {0, 0}, {36, 330});
    platform::RectTransform* tip = st::Placed("Tip", needle->gameObject(), {0.5f, 1}, {0, -82}, {36, 165});
    st::ThinPill(tip->gameObject(), 36, st::madder);
    platform::RectTransform* tail = st::Placed("Tail", needle->gameObject(), {0.5f, 0}, {0, 82}, {36, 165});
    st::ThinPill(tail->gameObject(), 36, st::linen);
    st::Icon(st::Placed("Hub", rose, {0.5f, 0.5f}, {0, 0}, {70, 70})->gameObject(), "Shape_Circle", st::weld);
    readout->needle = needle;
    readout->meanText = st::Label(st::Placed("Mean", content, {0.5f, 0}, {0, 300}, {960, 70})->gameObject(), "",
                                  st::type::body, st::ink, platform::FontStyle::Bold, platform::TextAnchor::MiddleCenter);

    GameObject* once = st::Placed("MeasureOnce", content, {0.5f, 0}, {-230, 130}, {420, 120})->gameObject();
    st::PillButton(once, "Measure once", st::woad, st::white)
        ->onClick.AddPersistentListener(
            [compass, readout] {
                // Set before the call, so the note shows while headings are gathered; the callback
                // takes it away along with storing the mean.
                readout->measuring = " (measuring...)";
                compass->CallCompassPosition(5, 0.2f, [readout](float north) {
                    readout->Take(north);
                    readout->measuring = "";
                });
            },
            compass);
    // Holds the running repeat from one press to the next. It is shared because a value captured
    // by copy could not be assigned inside the listener.
    auto repeat = std::make_shared<platform::TaskHandle>();
    GameObject* keep = st::Placed("KeepMeasuring", content, {0.5f, 0}, {230, 130}, {420, 120})->gameObject();
    st::PillButton(keep, "Repeat", st::madder, st::white)
        ->onClick.AddPersistentListener(
            [compass, readout, repeat] {
                // The earlier loop is stopped first; otherwise each further press would leave one
                // more loop calling Take. On the first press the handle has not been assigned yet.
                compass->StopCoroutine(*repeat);
                // The callback below does not clear this note, since the measuring goes on after
                // each result.
                readout->measuring = " (repeating)";
                *repeat = compass->StartCoroutine(
                    compass->RepeatUpdateAverage(4, 0.1f, 0.6f, [readout](float north) { readout->Take(north); }));
            },
            compass);
}

}  // namespace app::gallery
