// Our two songs for the sample issue, written as data for the module writer.
#pragma once
#include "tools/kelmoit/itwriter.h"

namespace kelmoit {

// "kelmo#1.it": an upbeat groove in D major at 125 beats a minute.
tModule songOne();
// "kelmo#2.it": slow, dreamy pads and a soft lead in A minor at 76.
tModule songTwo();

}  // namespace kelmoit
