/*
 * Checks how chest prize tables and character symbol weights are loaded, drawn from and matched
 * with the character catalogue. Each test writes small JSON resources into a test data folder,
 * calls the Chest loaders and inspects the static tables they fill. Draws take a given number in
 * place of chance, so their results can be worked out by hand. Because the tables are static, a
 * test has to load its own data before it reads them.
 */
#include "engine/assets/Resources.h"
#include "game/common/GameDataJson.h"
#include "game/meta/Characters.h"
#include "game/powerups/Chest.h"
#include "game/startup/TestDataDir.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using testing_support::DataDirFixture;

// Each entry becomes a JSON string, and the list of those strings becomes a string again, because
// the prize resource nests JSON text inside JSON text.
std::string Prizes(std::initializer_list<Json> entries) {
    Json list = Json::array();
    for (const Json& e : entries)
        list.push_back(e.dump());
    return list.dump();
}

// Each character's model is stored as JSON text inside the document. Only mirra and wynn are
// unlocked with symbols, so only these two belong in the weight table; zeno is free and bodan
// costs coins.
void WriteCatalogue(const testing_support::TestDataDir& data) {
    auto model = [](const char* unlock) { return Json({{"unlockType", unlock}, {"Price", 10}}).dump(); };
    Json doc = {{"zeno", Json({{"unlockType", "free"}}).dump()},
                {"mirra", model("symbols")},
                {"wynn", model("symbols")},
                {"bodan", model("coins")}};
    data.Write("Characters/data", doc.dump());
}

class ChestTablesTest : public DataDirFixture {};

TEST_F(ChestTablesTest, PrizeEntriesReadNamesAndKeepDefaults) {
    // The outer array holds one string for each chest type, in the order Normal, Super, Mini.
    // Weights are written as text and ranges as numbers, so "2.5" has to be converted on reading.
    Json tables =
        Json::array({Prizes({{{"itemType", "coins"}, {"weight", "2.5"}, {"min", 50}, {"max", 51}},
                             {{"itemType", "powerup"}, {"weight", "1"}, {"powerupType", "scorebooster"}},
                             {{"itemType", "treasure"}, {"powerupType", "rocket"}},
                             Json::object()}),
                     Prizes({{{"itemType", "keys"}, {"weight", "1"}, {"min", 2}, {"max", 2}}}), Prizes({})});
    data.Write("Text/Chest", tables.dump());
    ASSERT_TRUE(Chest::LoadPrizeTables());
    const auto& normal = Chest::GetPrizeTable(Chest::Type::Normal);
    ASSERT_EQ(normal.size(), 4u);
    EXPECT_EQ(normal[0].itemType, CelebrationRewardType::coins);
    EXPECT_FLOAT_EQ(normal[0].weight, 2.5f);
    EXPECT_EQ(normal[0].min, 50);
    EXPECT_EQ(normal[0].max, 51);
    EXPECT_EQ(normal[0].propType, PropType::_notset);
    EXPECT_EQ(normal[1].propType, PropType::scorebooster);
    // Names that are no members give _notset; absent keys leave everything 0.
    EXPECT_EQ(normal[2].itemType, CelebrationRewardType::_notset);
    EXPECT_EQ(normal[2].propType, PropType::_notset);
    EXPECT_EQ(normal[3].itemType, CelebrationRewardType::_notset);
    EXPECT_FLOAT_EQ(normal[3].weight, 0.0f);
    EXPECT_EQ(Chest::GetPrizeTable(Chest::Type::Super).size(), 1u);
    EXPECT_TRUE(Chest::GetPrizeTable(Chest::Type::Mini).empty());

    // Written back, the tables have the same shape and read the same.
    std::array<std::vector<Chest::PrizeEntry>, Chest::kTypeCount> again;
    ASSERT_TRUE(Chest::ParsePrizeTables(Chest::PrizeTablesToJson(Chest::prizeTables()), again));
    EXPECT_EQ(again[0].size(), 4u);
    EXPECT_EQ(again[0][1].propType, PropType::scorebooster);
    EXPECT_FLOAT_EQ(again[0][0].weight, 2.5f);
}

TEST_F(ChestTablesTest, PrizeTablesThatCannotBeReadLeaveTheTablesUnset) {
    // The null case has to come first: it writes nothing and so finds no file, while the later
    // cases create one. An empty array and an object with named tables fail just as broken text
    // does.
    for (const char* text : {static_cast<const char*>(nullptr), "", "[]", "{\"Normal\": []}", "[broken"}) {
        if (text) data.Write("Text/Chest", text);
        EXPECT_FALSE(Chest::LoadPrizeTables()) << (text ? text : "(missing)");
        EXPECT_FALSE(Chest::prizeTablesLoaded());
        // Without loaded tables a draw gives an empty result.
        EXPECT_FALSE(Chest::RollFromPrizeEntry(Chest::Type::Normal, 0.5f));
    }
}

TEST_F(ChestTablesTest, WeightedDrawWalksTheTableInOrder) {
    // min serves as a tag that tells which entry was drawn. A single table is enough for the load
    // to succeed, unlike an empty array.
    data.Write("Text/Chest", Json::array({Prizes({{{"itemType", "coins"}, {"weight", "1"}, {"min", 1}},
                                                  {{"itemType", "keys"}, {"weight", "1"}, {"min", 2}},
                                                  {{"itemType", "symbol"}, {"weight", "2"}, {"min", 3}}})})
                                 .dump());
    ASSERT_TRUE(Chest::LoadPrizeTables());
    // Total 4: r = 4u in [0, 1] first, (1, 2] second, (2, 4] third.
    struct Case {
        float u;
        int min;
    } cases[] = {{0.0f, 1}, {0.25f, 1}, {0.26f, 2}, {0.5f, 2}, {0.51f, 3}, {1.0f, 3}};
    // The upper end of a range belongs to its entry. u = 0.25 gives r = 1.0 and still draws the
    // first, while 0.26 gives 1.04 and draws the second; 0.5 gives exactly 2.0 and stays with the
    // second, while 0.51 gives 2.04 and moves to the third. u = 1 reaches the full total and must
    // still find the last entry.
    for (const Case& c : cases) {
        const auto e = Chest::RollFromPrizeEntry(Chest::Type::Normal, c.u);
        ASSERT_TRUE(e) << c.u;
        EXPECT_EQ(e->min, c.min) << c.u;
    }
    // The table given for Normal alone: the other kinds have nothing to draw.
    EXPECT_FALSE(Chest::RollFromPrizeEntry(Chest::Type::Super, 0.5f));
}

TEST_F(ChestTablesTest, SymbolWeightsAreReconciledWithTheCatalogue) {
    WriteCatalogue(data);
    // bodan is bought with coins and must go; wynn collects symbols and is missing.
    data.Write("Text/CharacterSymbolWeight", R"({"mirra": 5, "bodan": 2})");
    // The flag is static, so it is on for this one load only; otherwise later loads would write to
    // the data folder too.
    Chest::writeBackReconciled = true;
    EXPECT_TRUE(Chest::LoadCharacterSymbolWeight());
    Chest::writeBackReconciled = false;
    const auto& w = Chest::characterSymbolWeight();
    // mirra keeps its 5, bodan is dropped and wynn enters with the default weight of 1.
    EXPECT_EQ(w, (std::map<CharacterType, int32_t>{{CharacterType::mirra, 5}, {CharacterType::wynn, 1}}));

    // The reconciled table was written back in the resource's own shape.
    const Json written = Json::parse(*engine::Resources::LoadText("Text/CharacterSymbolWeight"));
    EXPECT_EQ(written, Json({{"mirra", 5}, {"wynn", 1}}));

    // Reading the written table changes nothing more.
    log.Clear();
    EXPECT_TRUE(Chest::LoadCharacterSymbolWeight());
    // The result tells whether anything was changed, so false means the table already agrees with
    // the catalogue.
    EXPECT_FALSE(Chest::ReconcileCharacterSymbolWeight());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(ChestTablesTest, MissingSymbolWeightsAreBuiltFromTheCatalogue) {
    WriteCatalogue(data);
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        if (text) data.Write("Text/CharacterSymbolWeight", text);
        // Drops the characters loaded in the first pass, so that the second pass reads the
        // catalogue again.
        Characters::Clear();
        EXPECT_TRUE(Chest::LoadCharacterSymbolWeight());
        EXPECT_EQ(Chest::characterSymbolWeight(),
                  (std::map<CharacterType, int32_t>{{CharacterType::mirra, 1}, {CharacterType::wynn, 1}}));
    }
    // Outside authoring the data directory is left alone.
    EXPECT_EQ(*engine::Resources::LoadText("Text/CharacterSymbolWeight"), "");
}

TEST_F(ChestTablesTest, ANameThatIsNoCharacterStopsTheTable) {
    WriteCatalogue(data);
    // The order of the names matters. They are read as they stand in the text and reading stops at
    // zz_ghost, so mirra's 7 is taken and wynn's 9 is not.
    data.Write("Text/CharacterSymbolWeight", R"({"alvera": 4, "mirra": 7, "zz_ghost": 3, "wynn": 9})");
    // The load reports failure, yet what was read up to the bad name is still matched with the
    // catalogue, which leaves a usable table.
    EXPECT_FALSE(Chest::LoadCharacterSymbolWeight());
    EXPECT_TRUE(log.Contains("\"zz_ghost\" is not a character"));
    // alvera is not in this catalogue; wynn was never read and comes back with weight 1.
    EXPECT_EQ(Chest::characterSymbolWeight(),
              (std::map<CharacterType, int32_t>{{CharacterType::mirra, 7}, {CharacterType::wynn, 1}}));
}

} // namespace
} // namespace game
