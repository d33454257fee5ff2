#pragma once

#include "engine/core/Enum.h"

namespace game {

/// Cause of the last death.
RW_ENUM(DieType, Hit = 0, Stumble = 1, HitPiece = 2, Fall = 3, None = 4)

} // namespace game
