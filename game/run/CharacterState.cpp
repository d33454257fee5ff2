/*
 * The base loop does nothing but wait one frame and finish.
 */
#include "game/run/CharacterState.h"

namespace game {

engine::Sequence CharacterState::Begin() {
    co_await engine::NextFrame();
}

} // namespace game
