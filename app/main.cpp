// railwild: the game. Windowed by default; --headless runs the same frames without a window.

#include "app/Harness.h"
#include "game/content/GameSounds.h"
#include "game/content/UiIcons.h"
#include "game/startup/GameData.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The content author's check of the static tables; it has its own options.
    if (std::find(args.begin(), args.end(), "--validate-data") != args.end())
        return game::GameData::RunValidateData(args, std::cout);
    app::HarnessOptions opts;
    std::string error;
    if (!app::ParseOptions(args, opts, error)) {
        std::fprintf(stderr, "railwild: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (opts.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    // A recording brings the options it was played with; a bad script line stops here too.
    if (!app::AdoptRecording(opts, error)) {
        std::fprintf(stderr, "railwild: %s\n", error.c_str());
        return 2;
    }
    app::ApplyOptions(opts);
    // The sounds and the icons are made on worker threads from here on, behind the window's
    // opening and loading.
    game::GameSounds::StartMaking();
    game::UiIcons::StartPainting();
    // A screenshot run renders offscreen through the same frames as a headless run.
    const bool offscreen = opts.headless || !opts.screenshotPath.empty();
    const int code = offscreen ? app::RunHeadless(opts) : app::RunWindowed(opts);
    // Tear the scene down while every subsystem is still alive, not in static destruction.
    app::Shutdown();
    return code;
}
