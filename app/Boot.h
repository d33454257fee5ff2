#pragma once
// Start of the game process, shared by the windowed and headless runs: connects the start-up
// sequence's engine settings to the engine and loads the first scene, whose start-up object loads
// the tables and whose loading screen brings in the main scene.

#include "game/common/PropType.h"

#include <string>

namespace app {

/// The publisher SDK's host for the next boot: "fill" (placeholder ads), "nofill" (the SDK has
/// nothing to show), "offline" (no network either) or "none" (no SDK at all). Empty takes the
/// setting "ads" (RAILWILD_ADS), "fill" when unset. False, with `error` set, for any other name.
bool ConfigureAds(const std::string& mode, std::string& error);

/// Returns false (logged) when the first scene cannot be read. With `offline` the game reaches no
/// service (a replay must not register or post as the player).
bool BootGame(bool offline = false);

/// Once the run controller exists: with `bot` the autopilot plays, with `god` crashes never end a run.
void InstallPlayModes(bool bot, bool god);

/// Gives the runner of the loaded scene a power-up as if taken (the harness's `powerup KIND`);
/// false, with a warning, when it cannot be given now.
bool GivePowerup(game::PropType kind);

/// Frames the main scene took to load (-1 while it is not in).
int MainSceneLoadFrames();

} // namespace app
