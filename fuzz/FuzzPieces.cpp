// The track pieces' text format. Every piece the parser accepts must also build into a prefab and
// pass the catalogue's checks: those run on authored files at start-up and assume a sound def.
#include "fuzz/FuzzSupport.h"
#include "game/content/PieceBuilder.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    const std::string text = fuzz::Text(data, size);
    std::vector<std::string> errors;
    const auto defs = game::PieceBuilder::Parse(text, "fuzz.txt", errors);
    for (const auto& def : defs) {
        (void)game::PieceBuilder::ToPrefab(def);
        (void)game::PieceBuilder::FirstObstacleZ(def);
        (void)def.HasCoins();
    }
    if (!defs.empty()) {
        (void)game::PieceBuilder::Validate(defs, game::CatalogueNeeds{});
        (void)game::PieceBuilder::CatalogueCounts(defs);
    }
    return 0;
}
