#pragma once
// Nothing on the course is created or destroyed during a run: pooled pieces and coins that are not
// in use wait out of sight at this height.

namespace game {

inline constexpr float kParkedY = -1000.0f;

} // namespace game
