// railwild: the game. Windowed by default; --headless runs the same frames without a window.

#include <cstdio>
#include <string>
#include <vector>

#include "app/Harness.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
    app::ApplyOptions(opts);
    return opts.headless ? app::RunHeadless(opts) : app::RunWindowed(opts);
}
