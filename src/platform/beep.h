#pragma once

#include "platform/music_macro.h"

namespace fw {

// The program's beep, the same wherever it runs: 800 Hz for a quarter of a second, sounding all
// of it.
inline constexpr Tone kBeepTone{800.0, 0.25, 0.25};

}  // namespace fw
