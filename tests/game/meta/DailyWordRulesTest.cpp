// The daily word on the profile: letters, completion, the streak by day of year, the payout
// ladder, and the shipped word list that stands in for the service offline.

#include "game/meta/DailyWord.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UISliderInController.h"
#include "game/startup/TestDataDir.h"
#include "support/RecordingTasks.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using testing_support::DataDirFixture;

// Gives each test a fresh profile, a task recorder and a five-step ladder: 100 coins, 2 keys, a
// Super chest, 0 coins, 500 coins. The tests count on these amounts and on their order.
class DailyWordRulesTest : public DataDirFixture {
protected:
    DailyWordRulesTest() : profile(PlayerInfo::NoLoad{}) {
        profile.InitNew();
        profile.SetTasks(&tasks);
        DailyWord::REWARDS() = {{DailyWordRewardType::Coins, 100, ChestType::Normal},
                                {DailyWordRewardType::Keys, 2, ChestType::Normal},
                                {DailyWordRewardType::Chest, 0, ChestType::Super},
                                {DailyWordRewardType::Coins, 0, ChestType::Normal},
                                {DailyWordRewardType::Coins, 500, ChestType::Normal}};
    }
    // The ladder is static and outlives the fixture, so it is emptied here to keep it from
    // reaching the next test.
    ~DailyWordRulesTest() override { DailyWord::REWARDS().clear(); }
    /// A word that expires on the given day, with none of its letters collected.
    void Word(const std::string& w, int year, int month, int day) {
        // The word expires at 23:00 on the given day. The streak rules work from that date, not
        // from the clock, which lets the tests use fixed days.
        profile.SetDailyWordState(w, engine::IntMask{}, DateTime::FromCivil(year, month, day, 23, 0, 0));
        // Without this, a second word in the same test would count as already paid and its
        // completion would pay nothing.
        profile.SetDailyWordPayedOut(false);
    }
    // Picks the letters up one at a time. The pickup that completes the word also pays it, so
    // callers check the payout straight after this call.
    void Collect(const std::string& letters) {
        for (char c : letters)
            profile.PickedupLetter(static_cast<char16_t>(c));
    }
    PlayerInfo profile;
    testing_support::RecordingTasks tasks;
};

// A stands at places 0, 3 and 5 of ALPACA, and place 0 is the lowest bit. The first A sets bit 0
// and the second bit 3, giving 0b001001; the next letter offered is then L, the first place still
// open.
TEST_F(DailyWordRulesTest, ARepeatedLetterFillsItsPlacesInWordOrder) {
    Word("ALPACA", 2026, 3, 10);
    Collect("A");
    EXPECT_EQ(profile.dailyWordUnlockedMask().value, 0b000001);
    Collect("A");
    EXPECT_EQ(profile.dailyWordUnlockedMask().value, 0b001001);
    EXPECT_EQ(profile.GetNewDailyLetter(), u'L');
    // A letter the word lacks changes nothing.
    Collect("Z");
    EXPECT_EQ(profile.dailyWordUnlockedMask().value, 0b001001);
    EXPECT_FALSE(profile.isDailyWordComplete());
    // Fills places 1, 2, 4 and 5, the last with the third A. With no place left open, the next
    // letter is 0.
    Collect("LPCA");
    EXPECT_TRUE(profile.isDailyWordComplete());
    EXPECT_EQ(profile.GetNewDailyLetter(), 0);
}

TEST_F(DailyWordRulesTest, CompletionPaysOnceAndCountsTheMissions) {
    Word("JUMP", 2026, 3, 10);
    const int coins = profile.amountOfCoins();
    Collect("JUMP");
    EXPECT_TRUE(profile.dailyWordPayedOut());
    EXPECT_EQ(profile.amountOfCoins(), coins + 100);
    EXPECT_EQ(profile.dailyWordInRow(), 1);
    // The payout is recorded under the day the word expires, day 69, whatever the date on which
    // the test runs.
    EXPECT_EQ(profile.dailyWordLastPayoutDayOfYear(), DateTime::FromCivil(2026, 3, 10).DayOfYear());
    EXPECT_EQ(tasks.Count(TaskTarget::DailyQuests), 1);
    EXPECT_EQ(tasks.Count(TaskTarget::DailyQuestInRow), 1);
    Collect("J"); // already complete and paid
    EXPECT_EQ(profile.amountOfCoins(), coins + 100);
    EXPECT_EQ(tasks.Count(TaskTarget::DailyQuests), 1);
}

// The streak survives if the last payout was on the day before the word's day, or on that day
// itself, which also sets today. Otherwise it is 0. On 1 January the day before is 365 or 366,
// depending on the length of the year just ended, so 364 breaks the streak.
TEST_F(DailyWordRulesTest, TheStreakRunsByDayOfYearAcrossNewYear) {
    struct Case {
        int lastPayoutDay;
        int expiryYear, expiryMonth, expiryDay;
        int inRowBefore;
        int expected;
        bool today;
    };
    for (const Case& c : {
             Case{68, 2026, 3, 10, 2, 2, false}, // 10 March is day 69: paid the day before
             Case{68, 2026, 3, 11, 2, 0, false}, // a day missed
             Case{365, 2027, 1, 1, 4, 4, false}, // 31 December of a common year
             Case{366, 2025, 1, 1, 4, 4, false}, // 31 December of a leap year
             Case{364, 2027, 1, 1, 4, 0, false},
             Case{70, 2026, 3, 11, 3, 3, true}, // paid on the word's own day
         }) {
        Word("A", c.expiryYear, c.expiryMonth, c.expiryDay);
        profile.SetDailyWordLastPayoutDayOfYear(c.lastPayoutDay);
        profile.SetDailyWordInRow(c.inRowBefore);
        // Starts as the opposite of the expected answer, so the call has to write it for the check
        // to pass.
        bool today = !c.today;
        EXPECT_EQ(profile.GetDailyWordDaysInARow(today), c.expected) << c.lastPayoutDay;
        EXPECT_EQ(today, c.today) << c.lastPayoutDay;
    }
}

TEST_F(DailyWordRulesTest, TheLadderPaysByStreakAndItsLastStepFromTheSixthDayOn) {
    // 31 December paid, the word of 1 January completes the second day: two keys.
    Word("GO", 2027, 1, 1);
    profile.SetDailyWordLastPayoutDayOfYear(365);
    profile.SetDailyWordInRow(1);
    const int keys = profile.amountOfKeys();
    Collect("GO");
    EXPECT_EQ(profile.dailyWordInRow(), 2);
    EXPECT_EQ(profile.amountOfKeys(), keys + 2);

    // Fifth and later days pay the last entry.
    for (int inRow : {4, 5, 9}) {
        Word("GO", 2026, 5, 2);
        // 1 May 2026 is day 121, the day before the word's day 122, so each round continues its
        // streak instead of starting over.
        profile.SetDailyWordLastPayoutDayOfYear(DateTime::FromCivil(2026, 5, 1).DayOfYear());
        profile.SetDailyWordInRow(inRow);
        const int coins = profile.amountOfCoins();
        Collect("GO");
        EXPECT_EQ(profile.amountOfCoins(), coins + 500) << inRow;
    }
}

TEST_F(DailyWordRulesTest, AZeroAmountPaysNothingButTheWordIsPaid) {
    Word("GO", 2026, 5, 2);
    profile.SetDailyWordLastPayoutDayOfYear(DateTime::FromCivil(2026, 5, 1).DayOfYear());
    profile.SetDailyWordInRow(3); // the fourth day: 0 coins
    const int coins = profile.amountOfCoins();
    Collect("GO");
    EXPECT_EQ(profile.amountOfCoins(), coins);
    EXPECT_TRUE(profile.dailyWordPayedOut());
    // The streak grows from 3 to 4 although nothing was given, so an empty step does not hold the
    // ladder back.
    EXPECT_EQ(profile.dailyWordInRow(), 4);
}

TEST_F(DailyWordRulesTest, AnUnknownRewardTypeIsLoggedAndStillCountsAsPaid) {
    // A ladder of one entry makes the first completed day land on the unknown type, whatever the
    // amount.
    DailyWord::REWARDS() = {{static_cast<DailyWordRewardType>(7), 50, ChestType::Normal}};
    Word("GO", 2026, 5, 2);
    const int coins = profile.amountOfCoins();
    Collect("GO");
    EXPECT_TRUE(log.Has("PlayerInfo Unhandled DailyWordRewardType: 7"));
    EXPECT_EQ(profile.amountOfCoins(), coins);
    EXPECT_TRUE(profile.dailyWordPayedOut());
}

// The last payout was eight days before the word's day, so the streak of 3 is broken. No letter is
// collected: the check alone must clear the streak mission, and clear it once.
TEST_F(DailyWordRulesTest, ABrokenStreakTakesBackTheStreakMission) {
    Word("GO", 2026, 5, 9);
    profile.SetDailyWordLastPayoutDayOfYear(DateTime::FromCivil(2026, 5, 1).DayOfYear());
    profile.SetDailyWordInRow(3);
    profile.CheckIfWeShouldRemoveProgressForDailyQuestInRow();
    EXPECT_EQ(tasks.cleared, (std::vector<TaskTarget>{TaskTarget::DailyQuestInRow}));
}

// The true clock is used, so the test accepts either word and then compares against the one it
// got.
TEST_F(DailyWordRulesTest, OfflineTheShippedListGivesTheDaysWordUntilMidnight) {
    data.Write("Text/dailywordlist", R"(["TRAIN", "COINS"])");
    const DateTime now = DateTime::UtcNow();
    ASSERT_TRUE(DailyWord::UseLocalWordIfExpired(profile, now));
    const std::string word = profile.dailyWord();
    EXPECT_TRUE(word == "TRAIN" || word == "COINS");
    EXPECT_GT(profile.dailyWordTimeLeft(now), 0.0);
    // The word lasts to the end of the day at most, with one second of slack.
    EXPECT_LE(profile.dailyWordTimeLeft(now), 86400.0 + 1.0);
    // While it lasts it stays, letters and all.
    Collect(word.substr(0, 1));
    // False means that the running word was kept; the mask still holding the collected first
    // letter shows that it was not set anew.
    EXPECT_FALSE(DailyWord::UseLocalWordIfExpired(profile, now));
    EXPECT_EQ(profile.dailyWordUnlockedMask().value, 1);
    // The next day brings the other word.
    const DateTime tomorrow = now.AddSeconds(86400);
    // With two words in the list, neighbouring days must give different ones.
    EXPECT_NE(DailyWord::LocalWordFor(tomorrow), word);
    // A broken list sets nothing.
    data.Write("Text/dailywordlist", "{}");
    // A second profile is needed, since the first still has a running word and would return false
    // for that reason, not because of the broken list.
    PlayerInfo fresh{PlayerInfo::NoLoad{}};
    fresh.InitNew();
    EXPECT_FALSE(DailyWord::UseLocalWordIfExpired(fresh, now));
    EXPECT_TRUE(fresh.dailyWord().empty());
}

} // namespace
} // namespace game
