// Upgrade table: the whole table text, then the first row on its own.
#include "fuzz/FuzzSupport.h"
#include "game/powerups/Upgrades.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    const std::string text = fuzz::Text(data, size);
    std::map<game::PropType, game::Upgrade> table;
    if (game::Upgrades::ParseTable(text, table))
        for (const auto& [kind, row] : table) {
            (void)row.getPrice(1, 3, 30);
            (void)row.GetDuration(2);
            game::Upgrade again;
            game::Upgrade::Parse(game::Upgrade::ToJson(row), again);
        }
    game::Upgrade row;
    game::Upgrade::Parse(text, row);
    return 0;
}
