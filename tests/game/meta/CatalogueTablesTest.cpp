/*
 * Writes small JSON resources into the fixture's data directory, loads them as characters,
 * character outfits, helmets and helmet themes, and checks both the resulting tables and the
 * logged messages. The tables are reached through static calls, so a resource has to be written
 * before its loader runs and queried after. Most bad values cost only a field or an entry and
 * leave a message, while a resource whose top level is not a JSON object makes the loader return
 * false. The outfit and theme tests build their input from shared helpers, because these resources
 * hold JSON text nested inside JSON text.
 */
#include "engine/assets/Strings.h"
#include "game/common/GameDataJson.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/startup/TestDataDir.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using testing_support::DataDirFixture;

// Encodes twice: each item is dumped to text, and the array of those texts is dumped again. One
// item with price 20 becomes ["{\"price\":20}"], which is then stored as a string under a
// character's or helmet's name.
std::string List(std::initializer_list<Json> items) {
    Json list = Json::array();
    for (const Json& e : items)
        list.push_back(e.dump());
    return list.dump();
}

class CatalogueTablesTest : public DataDirFixture {};

TEST_F(CatalogueTablesTest, CharactersAreReadAndPlacedAtTheirOrder) {
    // The two prices differ in kind on purpose: mirra's is the text "40" and bodan's the number
    // 5000, and a text price must still read as 40.
    Json doc = {
        {"zeno", Json({{"name", "N_ZENO"}, {"unlockType", "free"}, {"order", 1}}).dump()},
        {"mirra", Json({{"Price", "40"}, {"unlockType", "symbols"}, {"order", 0}}).dump()},
        {"bodan",
         Json({{"Price", 5000}, {"unlockType", "coins"}, {"taskTargetKey", "SpendCoin"}, {"order", 1}})
             .dump()},
        {"kesh", Json({{"unlockType", "rent"}, {"order", 2}}).dump()},
        {"none", "{}"},
        {"hero", "{}"}};
    data.Write("Characters/data", doc.dump());
    ASSERT_TRUE(Characters::LoadFile());
    // Six entries are written but four are counted: none and hero do not become characters.
    EXPECT_EQ(Characters::count(), 4);
    EXPECT_EQ(Characters::GetPrice(CharacterType::mirra), 40);
    EXPECT_EQ(Characters::Find(CharacterType::bodan)->taskTargetKey, TaskTarget::SpendCoin);
    EXPECT_EQ(Characters::Find(CharacterType::zeno)->name, "N_ZENO");
    // An unlock type that is no member is reported; the character keeps the default.
    EXPECT_EQ(Characters::Find(CharacterType::kesh)->unlockType, Characters::UnlockType::free);
    EXPECT_TRUE(log.Contains("\"rent\" is not a member of UnlockType"));
    // bodan and zeno both asked for slot 1: the first by type value keeps it, the other fills the gap.
    const std::vector<CharacterType> order = Characters::characterOrder();
    // Traced by slot: mirra takes 0, zeno keeps 1, kesh takes 2, and bodan, pushed out of 1, gets
    // the free slot 3.
    EXPECT_EQ(order, (std::vector<CharacterType>{CharacterType::mirra, CharacterType::zeno,
                                                 CharacterType::kesh, CharacterType::bodan}));
    // The stored order is the place finally given, not the 1 the resource asked for.
    EXPECT_EQ(Characters::Find(CharacterType::bodan)->order, 3);
    EXPECT_EQ(Characters::WithUnlockType(Characters::UnlockType::symbols),
              std::vector<CharacterType>{CharacterType::mirra});
}

// All four loaders run through one table of function pointers; lambdas without captures convert to
// these.
TEST_F(CatalogueTablesTest, CatalogueLoadersRefuseMissingEmptyAndWrongKindResources) {
    struct Loader {
        const char* path;
        bool (*load)();
    } loaders[] = {{"Characters/data", [] { return Characters::LoadFile(); }},
                   {"Text/CharacterThemes", [] { return CharacterThemes::LoadFile(); }},
                   {"Text/Helm", [] { return Helmets::Load(); }},
                   {"Text/HelmetThemes", [] { return HelmetThemes::Load(); }}};
    for (const Loader& l : loaders) {
        // Must come before the first Write to this path, as the resource exists from then on.
        EXPECT_FALSE(l.load()) << l.path << " missing";
        // In turn: no text at all, an array, a bare string, and an object cut short. The first and
        // last do not parse; the middle two are valid JSON of the wrong kind.
        for (const char* text : {"", "[1]", "\"text\"", "{oops"}) {
            data.Write(l.path, text);
            EXPECT_FALSE(l.load()) << l.path << ": " << text;
        }
    }
    EXPECT_EQ(Characters::count(), 0);
    EXPECT_EQ(Helmets::count(), 0);
}

// Index 0 has no custom outfit, so the first listed one is reached with 1. An index past the end
// and a character without outfits both give nullptr rather than an error.
TEST_F(CatalogueTablesTest, OutfitsReadColoursAndCountFromOne) {
    Json doc = {{"zeno", List({{{"price", 15000},
                                {"unlockType", "coins"},
                                {"buttonBgColor", "255,128,0,255"},
                                {"title", "T1"},
                                {"isNewInThisUpdate", true}},
                               {{"price", 20}, {"unlockType", "keys"}, {"buttonIconColor", "1,2,300,4"}}})}};
    data.Write("Text/CharacterThemes", doc.dump());
    ASSERT_TRUE(CharacterThemes::LoadFile());
    EXPECT_EQ(CharacterThemes::GetThemeForCharacter(CharacterType::zeno, 0), nullptr);
    const CharacterTheme* first = CharacterThemes::GetThemeForCharacter(CharacterType::zeno, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->buttonBgColor, (Color32{255, 128, 0, 255}));
    EXPECT_EQ(first->title, "T1");
    EXPECT_TRUE(first->isNewInThisUpdate);
    const CharacterTheme* second = CharacterThemes::GetThemeForCharacter(CharacterType::zeno, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->unlockType, Characters::UnlockType::keys);
    EXPECT_EQ(second->buttonIconColor, Color32{}); // 300 is no byte: reported, default kept
    EXPECT_TRUE(log.Contains("buttonIconColor"));
    EXPECT_EQ(CharacterThemes::GetThemeForCharacter(CharacterType::zeno, 3), nullptr);
    EXPECT_EQ(CharacterThemes::TryGetCustomThemesForChar(CharacterType::mirra), nullptr);
    // Two outfits give a count of 3 because index 0 is counted too; the usable custom indices are
    // 1 and 2, below the count.
    EXPECT_EQ(CharacterThemes::GetThemeCount(CharacterType::zeno), 3);

    // Writing the table out and parsing it into a separate map must keep the colours. The map's
    // vectors count from zero, so element 0 here is the outfit that GetThemeForCharacter returns
    // for index 1.
    std::map<CharacterType, std::vector<CharacterTheme>> again;
    ASSERT_TRUE(
        CharacterThemes::Parse(CharacterThemes::ToJson(CharacterThemes::characterCustomThemes()), again));
    EXPECT_EQ(again.at(CharacterType::zeno)[0].buttonBgColor, (Color32{255, 128, 0, 255}));
}

// Problems in the table and in the order list are logged one by one while Load still succeeds. The
// messages are compared with their odd spelling, so rewording one in the loader breaks this test.
TEST_F(CatalogueTablesTest, HelmetTableReportsItsQuotedProblems) {
    data.Write("Text/Strings/english", R"({"HELM_A": "A", "HELM_B": "B"})");
    Json doc = {
        {"normal", Json({{"name", "HELM_A"}, {"unlockType", "alwaysUnlocked"}}).dump()},
        {"springo", Json({{"name", "HELM_MISSING"}, {"price", 3000}, {"unlockType", "coins"}}).dump()},
        {"brute", Json({{"name", "HELM_B"}, {"unlockType", "rented"}}).dump()},
        {"rocket", Json({{"name", "HELM_B"}}).dump()}};
    data.Write("Text/Helm", doc.dump());
    data.Write("Text/HelmOrder", R"(["springo", "normal", "springo", "plume", "rocket"])");
    ASSERT_TRUE(Helmets::Load());
    EXPECT_TRUE(log.Has("HELM_MISSING is not one of StringID!"));
    EXPECT_TRUE(log.Has("rented is not one of UnlockType!"));
    EXPECT_TRUE(log.Has("rocket is not a membor of HelmType!"));
    EXPECT_TRUE(log.Has("springo has exist!"));
    EXPECT_TRUE(log.Has("plume is not a membor of HelmType!")); // a member, but no helmet of this table
    // A helmet without a known unlock type cannot be sold and is left out; a missing text is not fatal.
    EXPECT_EQ(Helmets::Find(HelmType::brute), nullptr);
    ASSERT_NE(Helmets::Find(HelmType::springo), nullptr);
    EXPECT_EQ(Helmets::Find(HelmType::springo)->price, 3000);
    // Of the five names listed, the second springo is dropped as a repeat, and plume and rocket
    // are dropped as unknown to the table, which leaves two.
    EXPECT_EQ(Helmets::helmOrder(), (std::vector<HelmType>{HelmType::springo, HelmType::normal}));
}

// The order list names only plume, so normal and brute are appended after it, and not
// alphabetically. An entry of {} gives no unlock type and still counts as a helmet, unlike one
// that names an unknown type.
TEST_F(CatalogueTablesTest, HelmetsMissingFromTheOrderAreShownLast) {
    data.Write("Text/Helm", Json({{"normal", "{}"}, {"plume", "{}"}, {"brute", "{}"}}).dump());
    data.Write("Text/HelmOrder", R"(["plume"])");
    ASSERT_TRUE(Helmets::Load());
    EXPECT_EQ(Helmets::helmOrder(),
              (std::vector<HelmType>{HelmType::plume, HelmType::normal, HelmType::brute}));
}

// Builds one valid theme with a fixed price and unlock type; callers make it bad by passing a name
// that is no member. The text key is derived from the power, so "Speed" gives "P_Speed". The
// std::string is needed because two C strings cannot be joined with +.
Json Theme(const char* uiOrder, const char* power, const char* identifier) {
    return {{"price", 100},   {"unlockType", "coins"},    {"uiOrder", uiOrder},
            {"power", power}, {"identifier", identifier}, {"powerName", std::string("P_") + power}};
}

TEST_F(CatalogueTablesTest, HelmetThemesReportNamesThatAreNoMembers) {
    // Three of springo's four themes each carry one bad name: Third as UI order, Flying as power,
    // gift as unlock type. The whole hoverboard entry is refused for its key, although its theme
    // is sound.
    Json doc = {{"springo", List({Theme("First", "Jumper", "springoCoil"),
                                  Theme("Third", "Jumper", "springoMeadow"),
                                  Theme("Second", "Flying", "springoMeadow"),
                                  {{"unlockType", "gift"}, {"identifier", "springoMeadow"}}})},
                {"hoverboard", List({Theme("First", "Jumper", "springoCoil")})}};
    data.Write("Text/HelmetThemes", doc.dump());
    ASSERT_TRUE(HelmetThemes::Load());
    EXPECT_TRUE(log.Has("hoverboard is not a elemet of Helmets.HelmType!"));
    EXPECT_TRUE(log.Has("Third is not a elemet of UIOrder"));
    EXPECT_TRUE(log.Has("Flying is not a elemet of Helmet.HelmAbility"));
    EXPECT_TRUE(log.Has("gift is not a elemet of Helmets.UnlockType"));
    ASSERT_TRUE(HelmetThemes::DoesHelmHaveThemes(HelmType::springo));
    // One bad name drops the whole theme, so only the first is left.
    EXPECT_EQ(HelmetThemes::helmetThemes().at(HelmType::springo).size(), 1u);
    EXPECT_EQ(HelmetThemes::GetThemeIdentifier(HelmType::springo, 1), ThemeIdentifier::springoCoil);
    // Themes count from one; 0 gives none, and a negative index gives none and is logged as well.
    EXPECT_EQ(HelmetThemes::GetThemeIdentifier(HelmType::springo, 0), ThemeIdentifier::none);
    EXPECT_EQ(HelmetThemes::GetThemeIdentifier(HelmType::springo, -1), ThemeIdentifier::none);
    EXPECT_TRUE(log.Has("Theme index is smaller than 0"));
}

// Load accepts a repeated UI order; only the separate VerifyData call finds it. Repeats count
// within one helmet: lowrider uses First twice, while brute may use First again beside its own
// Second.
TEST_F(CatalogueTablesTest, RepeatedUiOrderIsReported) {
    Json doc = {
        {"lowrider",
         List({Theme("First", "Lowrider", "lowriderRust"), Theme("First", "Speed", "lowriderChrome")})},
        {"brute",
         List({Theme("First", "Lowrider", "bruteIron"), Theme("Second", "HighSpeed", "bruteMagma")})}};
    data.Write("Text/HelmetThemes", doc.dump());
    ASSERT_TRUE(HelmetThemes::Load());
    EXPECT_FALSE(HelmetThemes::VerifyData());
    EXPECT_TRUE(log.Has(
        "UIOrder is repeated in themes for helm: lowrider. Please make sure no UIOrder enum member is "
        "repeated within the same theme set for a specific helm."));
    EXPECT_FALSE(log.Contains("for helm: brute"));
}

// Three outcomes are told apart: a theme with the power gives its localised text, a helmet with
// themes but not that power gives an empty string, and a helmet with no themes gives an empty
// string with a different message.
TEST_F(CatalogueTablesTest, PowerNamesAreLocalisedOrEmptyWithAnError) {
    data.Write("Text/Strings/english", R"({"P_Speed": "Speed Boost"})");
    // Comes after the Write so that the chosen language has the P_Speed text to read.
    engine::Strings::SetLanguage("english");
    Json doc = {{"speedhelm", List({Theme("First", "Speed", "speedhelmComet")})}};
    data.Write("Text/HelmetThemes", doc.dump());
    ASSERT_TRUE(HelmetThemes::Load());
    EXPECT_EQ(HelmetThemes::GetHelmPowerName(HelmType::speedhelm, HelmAbility::Speed), "Speed Boost");
    EXPECT_EQ(HelmetThemes::GetHelmPowerName(HelmType::speedhelm, HelmAbility::Glider), "");
    EXPECT_TRUE(log.Has("No helm theme of type Glider not found. Returning empty string."));
    EXPECT_EQ(HelmetThemes::GetHelmPowerName(HelmType::plume, HelmAbility::Speed), "");
    EXPECT_TRUE(log.Has("No helm themes exist for helm type: plume. Returning empty string."));
}

} // namespace
} // namespace game
