#pragma once

#include <string>

#include "app/state/TrailData.h"
#include "platform/core/Component.h"

namespace app {

// Development holder of one record of each content kind and the file name to
// bake it to; the content texts have the layout these records are written in.
// It does nothing at run time.
class DevJsonGenerator : public platform::Component {
public:
    AV9Data dataToBakeAV9;
    AV10Data dataToBakeAV10;
    AV11Data dataToBakeAV11;
    std::string fileNameAV9;
    std::string fileNameAV10;
    std::string fileNameAV11;
    std::string fileNameFeedback;
};

}  // namespace app
