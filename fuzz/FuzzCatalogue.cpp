// The catalogue tables: characters, outfits, helmets with their order, helmet themes.
#include "fuzz/FuzzSupport.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    const std::string text = fuzz::Text(data, size);
    std::map<game::CharacterType, game::Characters::Model> characters;
    std::vector<game::CharacterType> order;
    game::Characters::Parse(text, characters, order);
    std::map<game::CharacterType, std::vector<game::CharacterTheme>> outfits;
    game::CharacterThemes::Parse(text, outfits);
    std::map<game::HelmType, game::Helmets::Helm> helms;
    // Must come before ParseOrder(), which is given the helmets read here.
    game::Helmets::Parse(text, helms);
    (void)game::Helmets::ParseOrder(text, helms);
    // The shared table is filled rather than a local one, because VerifyData() and
    // GetThemeIdentifier() take no table.
    auto& themes = game::HelmetThemes::helmetThemes();
    if (game::HelmetThemes::Parse(text, themes)) {
        game::HelmetThemes::VerifyData();
        for (const auto& [helm, list] : themes)
            for (int i = -1; i <= static_cast<int>(list.size()) + 1; ++i)
                (void)game::HelmetThemes::GetThemeIdentifier(helm, i);
    }
    // Runs after a failed parse too, so the next input in this process doesn't start from this
    // one's themes.
    game::HelmetThemes::Clear();
    return 0;
}
