#pragma once
// Start of the game process, shared by the windowed and headless runs: connects the start-up
// sequence's engine settings to the engine and loads the first scene, whose start-up object loads
// the tables and whose loading screen brings in the main scene.

namespace app {

/// Returns false (logged) when the first scene cannot be read.
bool BootGame();

/// Once the run controller exists: with `bot` the autopilot plays, with `god` crashes never end a run.
void InstallPlayModes(bool bot, bool god);

/// Frames the main scene took to load (-1 while it is not in).
int MainSceneLoadFrames();

} // namespace app
