#pragma once
// The three chest kinds: the chest table's prize lists and the daily word's ladder both name them.

#include "engine/core/Enum.h"

namespace game {

RW_ENUM(ChestType, Normal = 0, Super = 1, Mini = 2)

} // namespace game
