// The daily challenge screen's pieces: a ladder cell's look, the coloured word and the timer.

#include "game/meta/DailyChallengeScreen.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using Type = DayHelper::DayType;

// A cell's look is computed from plain values, so no screen has to be built. Comparing index with
// a decides the state: equal is today, a lower index is a finished step with a check mark, a
// higher one is still to come.
TEST(DayHelperLook, EachCellShowsTodayLaterAndDoneSteps) {
    struct Case {
        Type type;
        int index, a;
        bool completedToday, force;
        const char* key;
        int number;
        bool active, check, back, reward, inactiveBackground;
    };
    // A regular cell that is not today shows its number counted from one, so index 2 gives 3. The
    // last day has its own keys and number 0. Once completed today it swaps the reward label for
    // the check-back label; force shows it as today even at 4 against 2, and unlike a regular cell
    // it keeps the normal background while waiting.
    for (const Case& c : {
             Case{Type::regular, 1, 1, false, false, "DAILY_CHALLENGE_TODAY_2", 0, true, false, false, true,
                  false},
             Case{Type::regular, 1, 1, true, false, "DAILY_CHALLENGE_TODAY_2", 0, true, true, false, true,
                  false},
             Case{Type::regular, 2, 1, false, false, "DAILY_CHALLENGE_DAY", 3, false, false, false, true,
                  true},
             Case{Type::regular, 0, 1, false, false, "DAILY_CHALLENGE_DAY", 1, false, true, false, true,
                  true},
             Case{Type::lastDay, 4, 4, true, false, "DAILY_CHALLENGE_TODAY_1", 0, true, true, true, false,
                  false},
             Case{Type::lastDay, 4, 4, false, false, "DAILY_CHALLENGE_TODAY_1", 0, true, false, false, true,
                  false},
             Case{Type::lastDay, 4, 2, false, true, "DAILY_CHALLENGE_TODAY_1", 0, true, false, false, true,
                  false},
             Case{Type::lastDay, 4, 3, false, false, "DAILY_CHALLENGE_DAY_5", 0, false, false, false, true,
                  false},
         }) {
        const auto look = DayHelper::Compute(c.type, c.index, c.a, c.completedToday, c.force);
        ASSERT_TRUE(look.has_value());
        SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.a));
        EXPECT_EQ(look->dayKey, c.key);
        EXPECT_EQ(look->dayNumber, c.number);
        EXPECT_EQ(look->active, c.active);
        EXPECT_EQ(look->checkMark, c.check);
        EXPECT_EQ(look->checkBackLabel, c.back);
        EXPECT_EQ(look->rewardLabel, c.reward);
        EXPECT_EQ(look->backgroundInactive, c.inactiveBackground);
    }
    // A cell whose type was not set has no look at all.
    EXPECT_FALSE(DayHelper::Compute(Type::_notset, 0, 0, false, false).has_value());
}

TEST(DailyChallengeColorChanger, CollectedLettersTakeTheActiveColour) {
    const engine::Color on(1, 0, 0, 1), off(0, 0, 1, 1);
    // Bit 0 is the first letter, so 0b0101 marks R and I. Letters are parted by a space, with none
    // after the last.
    EXPECT_EQ(DailyChallengeColorChanger::Build("RAIL", 0b0101, on, off),
              "[ff0000]R [0000ff]A [ff0000]I [0000ff]L");
    EXPECT_EQ(DailyChallengeColorChanger::Build("", 0, on, off), "");
}

TEST(UIDailyTimer, ShowsHoursMinutesSecondsAndZeroOnceUp) {
    // The time is 11045.7 seconds; the fraction is dropped, not rounded up to 06.
    EXPECT_EQ(UIDailyTimer::Format("Next in", 3 * 3600 + 4 * 60 + 5.7), "Next in 03:04:05");
    EXPECT_EQ(UIDailyTimer::Format("Next in", -20.0), "Next in 00:00:00");
    // 26 hours show as 02 because whole days are taken off. The space after the label stays even
    // when the label is empty.
    EXPECT_EQ(UIDailyTimer::Format("", 26 * 3600.0), " 02:00:00"); // hours without whole days
}

} // namespace
} // namespace game
