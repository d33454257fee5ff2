#pragma once
// The profile's best run in the game: the ghost that runs beside the player, and the game-over
// screen's "Watch best run", which the frame loop plays between frames (RunWatch in the harness).

#include "app/Record.h"

namespace app {

/// Wires the ghost (shown when the setting is on, or always with `ghostForced`) and the game-over
/// button; `canWatch` false hides the button (a recorded or scripted session must not leave its
/// own course).
void InstallBestRun(bool ghostForced, bool canWatch);
/// Asked for by the game-over button; cleared by TakeWatchRequest.
bool TakeWatchRequest();

} // namespace app
