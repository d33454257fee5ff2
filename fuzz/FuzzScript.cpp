// Headless runs' `--script` files. A script the parser takes is sorted by time and every action
// keeps the line it came from, which the player's logs name.
#include "app/Script.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    const std::string text = fuzz::Text(data, size);
    std::vector<app::ScriptAction> actions;
    std::string error;
    if (app::ParseScript(text, "fuzz.txt", actions, error)) {
        for (size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].line <= 0 || !(actions[i].time >= 0.0)) std::abort();
            if (i > 0 && actions[i].time < actions[i - 1].time) std::abort();
        }
    } else if (!actions.empty() || error.rfind("fuzz.txt:", 0) != 0) {
        std::abort();
    }
    return 0;
}
