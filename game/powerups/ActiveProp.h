#pragma once
// One running power-up timer, shared by the scoreboard (which counts it down) and the attachment
// that owns the effect (which watches timeLeft).

#include "game/common/PropType.h"

namespace game {

struct ActiveProp {
    PropType type = PropType::_notset;
    /// Seconds of effect left; goes negative after expiry (the helmet's cool-down runs there).
    float timeLeft = 0.0f;
    /// Engine time when it was registered.
    float timeActivated = 0.0f;
};

} // namespace game
