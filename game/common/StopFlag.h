#pragma once
// A request to end a worn power-up, shared by the run core and the attachments.

#include "engine/core/Enum.h"

namespace game {

/// None: the effect ends when its time runs out; Stop: end now (a crash or hit was absorbed);
/// Abort: end now because the run or another power-up takes over.
RW_ENUM(StopFlag, None = 0, Stop = 1, Abort = 2)

} // namespace game
