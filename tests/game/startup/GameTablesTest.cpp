/*
 * Tests GameTables as the bridge between PlayerInfo and the static tables: the fixture loads
 * upgrades, characters and character themes, and the test compares what the profile and GameTables
 * return with the tables themselves.
 */
#include "game/startup/GameTables.h"

#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/Upgrades.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace {

class GameTablesTest : public testing_support::SceneFixture {
protected:
    GameTablesTest() {
        game::Upgrades::Load();
        game::Characters::LoadFile();
        game::CharacterThemes::LoadFile();
    }
    // SetTables was given a pointer to a local of the test body, so it is taken back before a
    // later test can use it.
    ~GameTablesTest() override { game::PlayerInfo::SetTables(nullptr); }
};

TEST_F(GameTablesTest, ProfileReadsDurationsAndPricesFromTheLoadedTables) {
    game::GameTables tables;
    game::PlayerInfo profile{game::PlayerInfo::NoLoad{}};
    game::PlayerInfo::SetTables(&tables);
    const game::Upgrade* magnet = game::Upgrades::Find(game::PropType::coinmagnet);
    ASSERT_NE(magnet, nullptr);
    // A profile at tier 0 is expected to read durations[0] and, once raised, durations[1], so two
    // entries are needed.
    ASSERT_GE(magnet->durations.size(), 2u);
    const int tier = profile.GetCurrentTier(game::PropType::coinmagnet);
    EXPECT_FLOAT_EQ(profile.GetPowerupDuration(game::PropType::coinmagnet),
                    magnet->durations[static_cast<size_t>(std::max(tier, 0))]);
    profile.IncreasePowerupTier(game::PropType::coinmagnet);
    EXPECT_FLOAT_EQ(profile.GetPowerupDuration(game::PropType::coinmagnet),
                    magnet->durations[static_cast<size_t>(std::max(tier, 0) + 1)]);
    // Prices of the catalogue pass through unchanged.
    for (game::CharacterType c : engine::EnumValues<game::CharacterType>()) {
        const auto* model = game::Characters::Find(c);
        const auto info = tables.Character(c);
        ASSERT_EQ(model != nullptr, info.has_value()) << engine::EnumName(c);
        if (model) {
            EXPECT_EQ(info->price, model->Price);
        }
        EXPECT_EQ(tables.OutfitCount(c), game::CharacterThemes::GetThemeCount(c) - 1);
    }
    // A tier beyond the table gives no value instead of reading past the durations.
    EXPECT_FALSE(tables.UpgradeDuration(game::PropType::coinmagnet, 99).has_value());
}

} // namespace
