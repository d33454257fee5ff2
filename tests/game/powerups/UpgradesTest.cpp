/*
 * Checks the power-up table: how rows are parsed and written, and how durations, prices and names
 * are derived from them. A row is a JSON object stored as a string under its kind's name, with
 * lists packed as numbers joined by dashes. Some tests parse a single row directly, others write a
 * whole resource and load it into the static table. Bad input should cost as little as possible, a
 * field or a row, and leave a warning in the log.
 */
#include "game/powerups/Upgrades.h"

#include "engine/assets/Strings.h"
#include "game/common/GameDataJson.h"
#include "game/powerups/TasksData.h"
#include "game/startup/TestDataDir.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using testing_support::DataDirFixture;

std::string Row(const Json& fields) {
    return fields.dump();
}

std::string Table(std::initializer_list<std::pair<const char*, Json>> rows) {
    Json doc = Json::object();
    // Dumps each row before storing it, so the value under the key is a string and not a nested
    // object.
    for (const auto& [k, v] : rows)
        doc[k] = v.dump();
    return doc.dump();
}

class UpgradesTest : public DataDirFixture {};

TEST_F(UpgradesTest, DurationAtTierIsIndexedFromTheDashList) {
    data.Write("Text/Upgrades",
               Table({{"flypack", {{"numberOfTiers", 5}, {"durations", "10-12-14-16-18"}}}}));
    Upgrades::Load();
    EXPECT_FLOAT_EQ(Upgrades::GetDuration(PropType::flypack, 2), 14.0f);
    EXPECT_FLOAT_EQ(Upgrades::GetDuration(PropType::flypack, 0), 10.0f);
    // A tier past the list (a save from a richer table) keeps the longest duration.
    EXPECT_FLOAT_EQ(Upgrades::GetDuration(PropType::flypack, 9), 18.0f);
    // A kind without a row has no effect at all.
    EXPECT_FLOAT_EQ(Upgrades::GetDuration(PropType::shield, 0), 0.0f);
    EXPECT_FLOAT_EQ(Upgrades::GetSpeed(PropType::headstart2000), 0.0f);
    EXPECT_FLOAT_EQ(Upgrades::GetLandSpeed(PropType::headstart2000), 0.0f);
}

TEST_F(UpgradesTest, PriceAddsTheMissionSetSurchargeClampedToTheStorySets) {
    Upgrade u = Upgrade::Parse(Row({{"pricesRaw", "0-500-1000"}, {"levelPriceMultiplyer", 100}}));
    // The price is the tier's base plus 100 for each mission set, with the set held between 0 and
    // the number of story sets. Set 3 gives 500 + 300 = 800, 45 counts as 30 and gives 3500, and
    // -1 counts as 0. With no story sets, no surcharge is left.
    struct Case {
        int set, storySets, expected;
    } cases[] = {{0, 30, 500}, {3, 30, 800}, {45, 30, 3500}, {-1, 30, 500}, {3, 0, 500}};
    for (const Case& c : cases)
        EXPECT_EQ(u.getPrice(1, c.set, c.storySets), c.expected) << "set " << c.set;

    // The one-argument form asks the profile's current set and the loaded story sets.
    TasksData::singleuseTasks().resize(10);
    // Set 4 is within the ten story sets, so tier 1 costs 500 + 400 = 900.
    Upgrades::SetCurrentTaskSetSource([] { return 4; });
    EXPECT_EQ(u.getPrice(1), 900);
    // Without a source there is no current set to charge for, so tier 2 costs its plain 1000.
    Upgrades::SetCurrentTaskSetSource(nullptr);
    EXPECT_EQ(u.getPrice(2), 1000);
}

TEST_F(UpgradesTest, PriceWithoutPricesWarnsAndIsMinusOne) {
    // Covers an empty price text and an absent key. The casts give both list items the same type,
    // which the braced list needs.
    for (const char* prices : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        // Cleared on each pass, so the warning found below comes from this case and not from the
        // one before.
        log.Clear();
        Json fields = {{"name", "X"}};
        if (prices) fields["pricesRaw"] = prices;
        const Upgrade u = Upgrade::Parse(Row(fields));
        EXPECT_EQ(u.getPrice(1, 0, 0), -1);
        EXPECT_TRUE(log.Has("Prices is not initialized"));
    }
}

TEST_F(UpgradesTest, MissingKeysKeepDefaultsAndStringNumbersAreRead) {
    const Upgrade u = Upgrade::Parse(Row({{"speed", "1000"}, {"landSpeed", "0.25"}, {"numberOfTiers", 0}}));
    EXPECT_FLOAT_EQ(u.speed, 1000.0f);
    EXPECT_FLOAT_EQ(u.landSpeed, 0.25f);
    EXPECT_EQ(u.name, "");
    EXPECT_TRUE(u.durations.empty());
    EXPECT_TRUE(u.pricesRaw.empty());
    EXPECT_EQ(u.spawnProbability, 0);
    // Numbers written as strings are a normal form, and absent keys are normal too, so neither may
    // warn.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(UpgradesTest, BadFieldsAreReportedAndKeepTheirDefault) {
    const Upgrade u = Upgrade::Parse(
        Row({{"durations", "10-x-14"}, {"speed", "fast"}, {"spawnProbability", "many"}, {"weight", 7}}));
    // One bad element drops the whole list; keeping 10 and 14 would shift the later tiers to the
    // wrong index.
    EXPECT_TRUE(u.durations.empty());
    EXPECT_FLOAT_EQ(u.speed, 0.0f);
    EXPECT_EQ(u.spawnProbability, 0);
    EXPECT_EQ(u.weight, 7);
    // One warning for each bad field. The good weight in the same row is still read.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains("\"durations\""));
}

TEST_F(UpgradesTest, TableSkipsUnknownKindsAndRowsThatAreNotObjects) {
    Json doc = {{"flypack", Json({{"numberOfTiers", 3}}).dump()},
                {"rocket", "{}"},
                {"shield", "not json"},
                {"coinmagnet", 12}};
    data.Write("Text/Upgrades", doc.dump());
    Upgrades::Load();
    // Only flypack survives. The other three rows fail in different ways, by an unknown kind, by
    // text that isn't JSON and by a value that isn't a string, and each adds one warning.
    EXPECT_EQ(Upgrades::upgrades().size(), 1u);
    EXPECT_EQ(Upgrades::GetNumberOfTiers(PropType::flypack), 3);
    EXPECT_TRUE(log.Contains("\"rocket\" is not a power-up kind"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
}

TEST_F(UpgradesTest, MissingEmptyOrWrongKindResourceLeavesTheTableEmpty) {
    // The missing case comes first because a file written in one pass is still there in the next.
    for (const char* text : {static_cast<const char*>(nullptr), "", "  \n", "[1, 2]", "{broken"}) {
        // Empties the static table, so an empty result can't be confused with rows kept from an
        // earlier pass.
        Upgrades::Clear();
        if (text) data.Write("Text/Upgrades", text);
        EXPECT_TRUE(Upgrades::Load().empty()) << (text ? text : "(missing)");
    }
}

TEST_F(UpgradesTest, WritingARowGivesTheSameShape) {
    Upgrade u;
    u.name = "UPGRADE_FLYPACK_NAME";
    u.numberOfTiers = 3;
    u.durations = {10.0f, 12.5f, 15.0f};
    u.pricesRaw = {0, 500, 1000};
    u.speed = 2.5f;
    u.levelPriceMultiplyer = 100;
    const std::string text = Upgrade::ToJson(u);
    const Json j = Json::parse(text);
    // Whole numbers in the list are written without a decimal part, so 10.0 becomes 10 while 12.5
    // keeps its fraction. Speed is written as a string, but the tier count stays a JSON integer.
    EXPECT_EQ(j["durations"], "10-12.5-15");
    EXPECT_EQ(j["pricesRaw"], "0-500-1000");
    EXPECT_EQ(j["speed"], "2.5");
    EXPECT_TRUE(j["numberOfTiers"].is_number_integer());

    const Upgrade back = Upgrade::Parse(text);
    EXPECT_EQ(back.durations, u.durations);
    EXPECT_EQ(back.pricesRaw, u.pricesRaw);
    EXPECT_EQ(back.name, u.name);
    EXPECT_FLOAT_EQ(back.speed, u.speed);

    std::map<PropType, Upgrade> table{{PropType::flypack, u}};
    std::map<PropType, Upgrade> reread;
    ASSERT_TRUE(Upgrades::ParseTable(Upgrades::ToJson(table), reread));
    // Reading back alone wouldn't prove the format, so this also checks that the row was written
    // as a string.
    EXPECT_TRUE(Json::parse(Upgrades::ToJson(table))["flypack"].is_string());
    EXPECT_EQ(reread.at(PropType::flypack).durations, u.durations);
}

TEST_F(UpgradesTest, NameUsesTheTwoLineKeyOnlyWhenItHasText) {
    // In this raw string the \n is a JSON escape, so it becomes a line break when the file is
    // parsed.
    data.Write("Text/Strings/english", R"({"A_NAME": "Flypack", "A_TWO": "Fly\npack", "B_TWO": ""})");
    engine::Strings::SetLanguage("english");
    Upgrade u;
    u.name = "A_NAME";
    u.nameTwoLines = "A_TWO";
    // GetName returns the key and not the translated text. The two-line key is used just when its
    // text isn't empty: B_TWO exists but is blank, so the plain name key is returned, as it is
    // when no two-line key is set.
    EXPECT_EQ(u.GetName(), "A_TWO");
    u.nameTwoLines = "B_TWO";
    EXPECT_EQ(u.GetName(), "A_NAME");
    u.nameTwoLines = "";
    EXPECT_EQ(u.GetName(), "A_NAME");
}

} // namespace
} // namespace game
