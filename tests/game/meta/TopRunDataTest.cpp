/*
 * Covers the weekly ranking data in its two outside forms: the separator-based list of rows stored
 * in the save, and the JSON user info exchanged with the service. Both readers tolerate bad input:
 * the list skips a bad row, and failed JSON leaves the object as it was.
 */
#include "game/meta/TopRunData.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {
using game::TopRun;
using game::TopRunData;

TEST(TopRunData, ListTextFormRoundTripsAndSkipsBadRows) {
    const std::vector<TopRun> rows = {{"Ann", 1, 50000, "DE"}, {"Bo;b,by", 22, 7, ""}};
    const std::string text = TopRun::ListToString(rows);
    // Commas and semicolons separate fields and rows, so those in a name become spaces. The second
    // row therefore cannot compare equal after the round trip.
    EXPECT_EQ(text, "Ann,1,50000,DE;Bo b by,22,7,;");
    const auto back = TopRun::ParseList(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], rows[0]);
    EXPECT_EQ(back[1].playerName, "Bo b by");

    engine::LogCapture log;
    const auto partial = TopRun::ParseList("Ann,1,5,DE;;broken;Cy,x,1,SE;Di,3,9,NO");
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[1].playerName, "Di");
    // The warnings are for "broken" and for the rank "x"; the empty item is skipped silently.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

TEST(TopRunData, NewIdentityAndUserInfoJson) {
    TopRunData d;
    EXPECT_EQ(d.country, "NOSET");
    EXPECT_EQ(d.weekstring, "201738");
    ASSERT_EQ(d.playerName.size(), 12u); // "Player" + 4 digits + 2 digits
    const int a = std::stoi(d.playerName.substr(6, 4)), b = std::stoi(d.playerName.substr(10, 2));
    EXPECT_TRUE(a >= 1000 && a <= 9998 && b >= 10 && b <= 98) << d.playerName;

    d.hasGoldMedal = 2;
    TopRunData other;
    ASSERT_TRUE(other.PopulateFromJson(d.ToUserInfo()));
    EXPECT_EQ(other.playerName, d.playerName);
    EXPECT_EQ(other.hasGoldMedal, 2);
    // The number arrives as the string "3" and is still read as 3.
    ASSERT_TRUE(other.PopulateFromJson(R"({"c":"SE","s":"3","nick":"Kit"})"));
    EXPECT_EQ(other.country, "SE");
    EXPECT_EQ(other.hasSliverMedal, 3);
    EXPECT_EQ(other.hasGoldMedal, 2); // absent keys stay
    EXPECT_FALSE(other.PopulateFromJson("nick=>oops"));
    EXPECT_EQ(other.playerName, "Kit");
}

} // namespace
