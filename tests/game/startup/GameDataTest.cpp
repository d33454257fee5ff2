/*
 * Checks the game's data tables in two ways. Tests on ShippedDataTest load the real files into the
 * static tables through GameData::LoadAll, look at the contents, and turn tables back into JSON to
 * compare them with their files. Tests on ValidateDataTest run the --validate-data command
 * in-process through GameData::RunValidateData, on the shipped files or on a temporary directory
 * with broken ones, and judge it by its exit code, its text and its JSON report.
 */
#include "game/startup/GameData.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Strings.h"
#include "game/common/GameDataJson.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/DailyWord.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/powerups/Chest.h"
#include "game/powerups/TasksData.h"
#include "game/powerups/Upgrades.h"
#include "game/startup/TestDataDir.h"
#include "support/SceneFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {
namespace {

// The shipped tables, as the game reads them.
class ShippedDataTest : public testing_support::SceneFixture {
protected:
    // The tables are static and outlive a test, so they are loaded afresh here and emptied in
    // TearDown; the reports are kept for the test that looks at load problems.
    void SetUp() override { reports = GameData::LoadAll(); }
    void TearDown() override { GameData::ClearAll(); }
    std::vector<TableReport> reports;
};

TEST_F(ShippedDataTest, EveryTableLoadsWithoutAProblem) {
    // Asserted first, because an empty list of reports would let the loop below pass without
    // checking a table. The checks inside the loop are non-fatal, so one run lists the problems of
    // every table.
    ASSERT_EQ(reports.size(), 10u);
    for (const TableReport& r : reports) {
        EXPECT_TRUE(r.loaded) << r.resource;
        EXPECT_GT(r.rows, 0) << r.resource;
        for (const auto& p : r.problems)
            ADD_FAILURE() << r.resource << ": " << p.text;
    }
    for (const std::string& p : GameData::CrossCheck())
        ADD_FAILURE() << p;
}

TEST_F(ShippedDataTest, ContentCoversEveryMemberTheGameUses) {
    for (PropType kind : engine::EnumValues<PropType>()) {
        // _notset is skipped; a new PropType member fails here until the upgrades have a row for
        // it.
        if (kind != PropType::_notset) {
            EXPECT_NE(Upgrades::Find(kind), nullptr) << engine::EnumName(kind);
        }
    }
    for (PropType kind : {PropType::flypack, PropType::shield, PropType::coinmagnet,
                          PropType::doubleMultiplier, PropType::supershoes})
        EXPECT_GT(Upgrades::GetNumberOfTiers(kind), 1) << engine::EnumName(kind);
    // The near check below allows 1900 to 2100 metres, so (duration - 1.5) * speed must lie
    // between 15200 and 16800 units. A speed of 200 with a duration of 81.5 s gives 80 * 200 / 8 =
    // 2000 exactly; changing one of the two values in the table means changing the other.
    const Upgrade* headstart = Upgrades::Find(PropType::headstart2000);
    EXPECT_GT(headstart->speed, 0.0f);
    EXPECT_GT(headstart->landSpeed, 0.0f);
    // A headstart's cruise covers its 2000 metres (8 units a metre, 1.5 s of the rise excluded).
    EXPECT_NEAR((headstart->GetDuration(0) - 1.5f) * headstart->speed / 8.0f, 2000.0f, 100.0f);

    EXPECT_GE(TasksData::singleuseTasks().size(), 30u);
    EXPECT_GE(TasksData::repeatableTasks().size(), 10u);
    // Equality ties the table to the enum: the expected size is one below EnumCount, so adding a
    // TaskType without a template fails here. The character and helmet counts below work the same
    // way.
    EXPECT_EQ(static_cast<int>(TasksData::taskTemplates().size()), engine::EnumCount<TaskType>() - 1);

    EXPECT_EQ(Characters::count(), engine::EnumCount<CharacterType>() - 1);
    const Characters::Model* starter = Characters::Find(Characters::characterOrder().front());
    EXPECT_EQ(starter->unlockType, Characters::UnlockType::free);
    for (auto type :
         {Characters::UnlockType::coins, Characters::UnlockType::keys, Characters::UnlockType::symbols})
        EXPECT_FALSE(Characters::WithUnlockType(type).empty());
    for (CharacterType ch : {CharacterType::wynn, CharacterType::gobbo, CharacterType::alvera})
        EXPECT_GT(Chest::characterSymbolWeight().count(ch), 0u) << engine::EnumName(ch);
    // Integer division: with 15 characters the bound is 7, so at least 8 entries are needed.
    EXPECT_GT(CharacterThemes::characterCustomThemes().size(), static_cast<size_t>(Characters::count() / 2));

    EXPECT_EQ(Helmets::count(), engine::EnumCount<HelmType>() - 1);
    EXPECT_EQ(Helmets::helmOrder().size(), static_cast<size_t>(Helmets::count()));
    int themed = 0;
    for (const auto& [helm, themes] : HelmetThemes::helmetThemes()) {
        // Only helmets with exactly two themes count towards the 10 expected below; the power of
        // every theme is checked whatever the number.
        if (themes.size() == 2) ++themed;
        for (const auto& t : themes)
            EXPECT_NE(t.power, HelmAbility::None);
    }
    EXPECT_EQ(themed, 10);
    EXPECT_GE(DailyWord::REWARDS().size(), 5u);
    EXPECT_TRUE(Chest::prizeTablesLoaded());
}

TEST_F(ShippedDataTest, TheStringTableHasEveryScreenKey) {
    const char* keys[] = {"UPGRADES_TITLE",
                          "UPGRADES_DESCRIPTION",
                          "UPGRADE_SCREEN_SINGLE_USE",
                          "PROP_DESCRIPTION",
                          "UPGRADES_HELPER_MYSTERY_BOX",
                          "UPGRADES_HELPER_YOU_HAVE",
                          "SAVE_ME_POPUP_BUTTON_LABEL",
                          "INGAME_UI_HIGHSCORE",
                          "BRAG_CELEBRATION_NEW_HIGHSCORE",
                          "GAMEOVER_UI_PLAY",
                          "INGAME_UI_COUNTDOWN_STARTING",
                          "PAUSE_UI_RESUME",
                          "CELEBRATION_POPUP_OPEN",
                          "CELEBRATION_POPUP_CONTINUE",
                          "CELEBRATION_POPUP_COLLECT_MORE_TOKENS",
                          "CELEBRATION_POPUP_YOU_UNLOCKED_TROPHY",
                          "CELEBRATION_POPUP_KEYS_AMOUNT",
                          "CELEBRATION_POPUP_KEY_AMOUNT",
                          "CELEBRATION_POPUP_BOARD_UNLOCK",
                          "CELEBRATION_POPUP_CHARACTER_UNLOCK",
                          "CELEBRATION_POPUP_COINS_AMOUNT",
                          "CELEBRATION_LABEL_TEMPLATE_MEGA_JACKPOT",
                          "DAILY_CHALLENGE_TOP_TITLE",
                          "DAILY_CHALLENGE_COLLECT",
                          "DAILY_CHALLENGE_NEXT_CHALLENGE",
                          "DAILY_CHALLENGE_COME_BACK",
                          "DAILY_CHALLENGE_SUPER_MYSTERY_BOX",
                          "DAILY_CHALLENGE_COME_BACK_FOR_MORE",
                          "DAILY_CHALLENGE_TODAY_1",
                          "DAILY_CHALLENGE_TODAY_2",
                          "DAILY_CHALLENGE_DAY",
                          "DAILY_CHALLENGE_DAY_5"};
    for (const char* k : keys)
        EXPECT_TRUE(engine::Strings::Has(k) && !engine::Strings::Get(k).empty()) << k;
    // Mission texts take the goal as {0}, except the ones written for a goal of 1.
    for (const auto& [type, t] : TasksData::taskTemplates()) {
        EXPECT_NE(engine::Strings::Get(t.description).find("{0}"), std::string::npos) << t.description;
        EXPECT_NE(engine::Strings::Get(t.ultraShortDescription).find("{0}"), std::string::npos);
    }
}

TEST_F(ShippedDataTest, WritingEachTableBackGivesTheFileItCameFrom) {
    // Compares the nested JSON, so spacing and key order in the file do not matter.
    std::function<Json(const Json&)> unnest = [&](const Json& j) -> Json {
        // Parsing with exceptions off yields a discarded value for ordinary text, which then stays
        // a string. The string "[1, 2]" becomes the array [1, 2]. Text such as "12" parses too,
        // but only objects and arrays are expanded, so a string 12 and a number 12 still differ.
        if (j.is_string()) {
            const Json inner = Json::parse(j.get<std::string>(), nullptr, false);
            // The result goes through unnest again, since the inner JSON can itself hold strings
            // with JSON in them.
            if (!inner.is_discarded() && (inner.is_object() || inner.is_array())) return unnest(inner);
            return j;
        }
        if (j.is_object()) {
            Json out = Json::object();
            for (const auto& [k, v] : j.items())
                out[k] = unnest(v);
            return out;
        }
        if (j.is_array()) {
            Json out = Json::array();
            for (const auto& v : j)
                out.push_back(unnest(v));
            return out;
        }
        return j;
    };
    auto file = [&](const char* path) { return unnest(Json::parse(*engine::Resources::LoadText(path))); };
    EXPECT_EQ(unnest(Json::parse(Upgrades::ToJson(Upgrades::upgrades()))), file("Text/Upgrades"));
    EXPECT_EQ(unnest(Json::parse(Chest::PrizeTablesToJson(Chest::prizeTables()))), file("Text/Chest"));
    EXPECT_EQ(unnest(Json::parse(Chest::CharacterSymbolWeightToJson(Chest::characterSymbolWeight()))),
              file("Text/CharacterSymbolWeight"));
    EXPECT_EQ(unnest(Json::parse(TasksData::TaskSetsToJson(TasksData::singleuseTasks()))),
              file("Text/Task/storylineTasks"));
    EXPECT_EQ(unnest(Json::parse(TasksData::TemplatesToJson(TasksData::taskTemplates()))),
              file("Text/Task/taskTemplates"));
    EXPECT_EQ(unnest(Json::parse(Characters::ToJson(Characters::characterData()))), file("Characters/data"));
    EXPECT_EQ(unnest(Json::parse(CharacterThemes::ToJson(CharacterThemes::characterCustomThemes()))),
              file("Text/CharacterThemes"));
    EXPECT_EQ(unnest(Json::parse(Helmets::ToJson(Helmets::helmData()))), file("Text/Helm"));
    EXPECT_EQ(unnest(Json::parse(Helmets::OrderToJson(Helmets::helmOrder()))), file("Text/HelmOrder"));
    EXPECT_EQ(unnest(Json::parse(HelmetThemes::ToJson(HelmetThemes::helmetThemes()))),
              file("Text/HelmetThemes"));
    EXPECT_EQ(unnest(Json::parse(DailyWord::ToJson(DailyWord::REWARDS()))), file("Text/dailyword"));
}

// Runs the validator with `data`, a temporary data directory that starts empty; a test fills it
// with Write or CopyShipped, or passes the shipped path instead.
class ValidateDataTest : public testing_support::DataDirFixture {};

TEST_F(ValidateDataTest, ShippedDataPassesEvenWhenStrict) {
    std::ostringstream out;
    const std::string shipped = data.shipped();
    EXPECT_EQ(GameData::RunValidateData({"--validate-data", "--data-dir", shipped, "--strict"}, out), 0)
        << out.str();
    EXPECT_NE(out.str().find("Text/Upgrades: 12 rows"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("0 problems reported"), std::string::npos) << out.str();
}

TEST_F(ValidateDataTest, ABrokenTableFailsAndIsNamed) {
    // Copying comes before the two writes below: CopyShipped overwrites what is there, so the
    // other order would put the good files back.
    for (const char* path : {"Text/Upgrades", "Characters/data", "Text/Chest", "Text/Helm", "Text/HelmOrder",
                             "Text/HelmetThemes", "Text/CharacterThemes", "Text/CharacterSymbolWeight",
                             "Text/dailyword", "Text/Task/taskTemplates", "Text/Task/storylineTasks",
                             "Text/Task/repeatableTasks", "Text/Strings/english"})
        data.CopyShipped(path);
    // An array where the table needs an object loads as 0 rows; the duplicate in the order list
    // brings out the "has exist" message.
    data.Write("Text/Upgrades", "[\"not\", \"an object\"]");
    data.Write("Text/HelmOrder", R"(["normal", "normal"])");
    std::ostringstream out;
    EXPECT_EQ(GameData::RunValidateData({"--validate-data", "--data-dir", data.dir()}, out), 1);
    const std::string text = out.str();
    EXPECT_NE(text.find("FAIL  Text/Upgrades: 0 rows"), std::string::npos) << text;
    EXPECT_NE(text.find("normal has exist!"), std::string::npos) << text;
    EXPECT_NE(text.find("Text/Upgrades flypack: no row"), std::string::npos) << text;

    std::ostringstream usage;
    // An unknown option gives 2, apart from the 1 returned for bad data.
    EXPECT_EQ(GameData::RunValidateData({"--validate-data", "--bogus"}, usage), 2);
}

TEST_F(ValidateDataTest, PieceErrorsNameTheirLineAndTheReportCountsTheCatalogue) {
    // Write adds .json to the path, so the disk holds Pieces/Few.txt.json while the messages speak
    // of Pieces/Few.txt.
    data.Write("Pieces/Catalogue", "Few.txt\n");
    data.Write("Pieces/Few.txt", R"(piece RollsFromNowhere
  env Rock
  length 60
  grid
    | . M . |
  end
piece RockOne
  env Rock
  length 40
piece RockTwo
  env Rock
  length 40
  group one
    option
      | . B . |
    end
  done
piece MineJump
  type Jetpack
  env Mine
  length 40
)");
    const std::string report = data.dir() + "/validate.json";
    std::ostringstream out;
    EXPECT_EQ(
        GameData::RunValidateData({"--validate-data", "--data-dir", data.dir(), "--report", report}, out), 1);
    const std::string text = out.str();
    EXPECT_NE(text.find("Pieces/Few.txt:5: rolling train in lane 1 needs 4 free rows"), std::string::npos)
        << text;
    // Three pieces have env Rock, but RollsFromNowhere is in error and left out, so 2 are counted.
    // RockOne and RockTwo give no type and are listed as ZStaight, whereas MineJump names Jetpack.
    EXPECT_NE(text.find("Rock: ZStaight 2"), std::string::npos) << text;
    std::ifstream in(report);
    // Fatal, because parsing from a stream that did not open would throw. The report has to exist
    // although the run returned 1.
    ASSERT_TRUE(in) << "the report was written";
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["catalogue"], nlohmann::json::parse(R"({"Rock": {"ZStaight": 2}, "Mine": {"Jetpack": 1}})"));
    EXPECT_EQ(j["failed"], true);
    EXPECT_FALSE(j["pieceProblems"].empty());
}

} // namespace
} // namespace game
