#pragma once
// Where a queued reward came from and what it gives.

#include "engine/core/Enum.h"

namespace game {

RW_ENUM(CelebrationRewardOrigin, Notset = 0, Chest = 1, SuperChest = 2, CharacterUnlock = 3, HelmetUnlock = 4,
        NewHighScore = 5, ChestMini = 6)

RW_ENUM(CelebrationRewardType, _notset = 0, coins = 1, powerup = 2, symbol = 3, keys = 4, specialHelm = 5,
        character = 6, highscore = 7)

} // namespace game
