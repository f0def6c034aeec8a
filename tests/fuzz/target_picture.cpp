// Target pictures as the image tracking loads them from content, then looks
// for them in a frame.
#include <fstream>

#include "FuzzSupport.h"
#include "platform/services/media/Recognizer.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string path = fuzz::ScratchDir() + "/target.png";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
    std::string error;
    TargetPtr target = TargetModel::Load(path, "fuzz", &error);
    if (!target) {
        fuzz::Check(!error.empty(), "a picture that cannot be a target says why");
        return 0;
    }
    fuzz::Check(target->kind() == TargetKind::Code ? !target->codeText().empty() : target->featureCount() > 0,
                "a target has a text or features");
    // A frame made from the input itself: grey levels from its bytes.
    CameraFrame frame;
    frame.width = 96;
    frame.height = 72;
    frame.rgb.resize(size_t(frame.width) * frame.height * 3);
    for (size_t i = 0; i < frame.rgb.size(); ++i) frame.rgb[i] = data[i % size];
    Recognizer r;
    r.SetTargets({target});
    for (int i = 0; i < 3; ++i) fuzz::Check(r.Process(frame).size() == 1, "one state per target");
    return 0;
}
