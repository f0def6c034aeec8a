#pragma once

#include "platform/host/Launch.h"

namespace app {

// --text-size normal|large|largest: the step a run starts at, as if chosen in the
// corner menu. The web page passes it to follow the browser's text size.
platform::FlagSpec TextSizeFlag();
// Puts the flag's step into effect when it was given (and into the guide's
// record when `record`); a value it does not know is reported and ignored.
void UseTextSizeFlag(bool record);

}  // namespace app
