// Chest prize tables, and a draw from whatever they hold.
#include "fuzz/FuzzSupport.h"
#include "game/powerups/Chest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    const std::string text = fuzz::Text(data, size);
    auto& tables = game::Chest::prizeTables();
    if (game::Chest::ParsePrizeTables(text, tables)) {
        // Draws at both ends and the middle of the 0 to 1 range for each chest kind.
        for (float u : {0.0f, 0.5f, 1.0f})
            for (auto kind : {game::Chest::Type::Normal, game::Chest::Type::Super, game::Chest::Type::Mini})
                (void)game::Chest::RollFromPrizeEntry(kind, u);
        // Writes the accepted tables out and reads them into a separate array, leaving the shared
        // ones alone until Clear().
        std::array<std::vector<game::Chest::PrizeEntry>, game::Chest::kTypeCount> again;
        game::Chest::ParsePrizeTables(game::Chest::PrizeTablesToJson(tables), again);
    }
    game::Chest::Clear();
    return 0;
}
