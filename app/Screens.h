#pragma once
// Connects the screen manager in the main scene to the run controller and the profile (the
// composition root's part for the screens), and opens a screen for the harness (`--screen NAME`).

#include <string>

namespace app {

/// Once the main scene's screen controller exists: wires it; then, with a non-empty `screen`,
/// opens that screen or popup with what it needs (a run in progress for "IngameUI" and "PauseUI").
/// Returns false when `screen` names nothing the game can show (checked once the scene is in).
void InstallScreens(const std::string& screen);

/// Clicks the active button named `name` on the popup on show, else on the top screen (the
/// script's `press`). "" when it did; else why not: no such button showing, or it shows disabled.
std::string PressButton(const std::string& name);

/// False once the named screen turned out not to exist (the harness exits with status 2).
bool ScreenRequestValid();

} // namespace app
