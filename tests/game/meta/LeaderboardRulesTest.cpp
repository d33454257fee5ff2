// The leaderboard's pure rules: week texts, the time left, the user-name cut, medals, and the
// daily word's key and digest check.

#include "engine/core/Digest.h"
#include "engine/platform/Http.h"
#include "game/meta/DailyWord.h"
#include "game/meta/DateManager.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/TopRunManager.h"

#include <gtest/gtest.h>

namespace {
using game::DateManager;
using game::DateTime;
using game::TopRunManager;
using game::TopRunMedal;

// A text is the year followed by the week number, with no zero in between. Weeks run Monday to
// Sunday and the one holding 1 January is week 1, so in 2021 week 1 is only Friday to Sunday and
// week 2 starts on 4 January.
TEST(DateManager, WeekTexts) {
    struct Case {
        DateTime date;
        const char* week;
    } cases[] = {
        {DateTime::FromCivil(2021, 1, 1, 10), "20211"},   // a Friday
        {DateTime::FromCivil(2021, 12, 29, 23), "20221"}, // Wednesday, 2 days before a Friday 31 December
        {DateTime::FromCivil(2021, 12, 26), "202152"},    // Sunday: still the old year's week
        {DateTime::FromCivil(2018, 2, 1), "20185"},       {DateTime::FromCivil(2017, 9, 17), "201738"},
        {DateTime::FromCivil(2023, 12, 31), "202353"}, // 31 December on a Sunday stays in its year
        {DateTime::FromCivil(2024, 1, 1), "20241"},    // a Monday
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateManager::CalcWeekRankString(c.date), c.week) << c.date.ToInvariantString();
    // The call also stores the seconds left until midnight: from 18:00 that is 6 hours, or 21600.
    DateManager::CalcWeekRankString(DateTime::FromCivil(2021, 1, 1, 18));
    EXPECT_FLOAT_EQ(DateManager::deltaTime, 6 * 3600.0f);
}

TEST(DateManager, TimeLeftInTheWeek) {
    // 93784 seconds: hours run on past 24 and are not turned into days, and no part is padded with
    // zeros.
    EXPECT_EQ(DateManager::RemainTimeToString(((1 * 24 + 2) * 60 + 3) * 60 + 4), "26:3:4LEFT");
    // A negative time gives no text at all, not a negative count.
    EXPECT_EQ(DateManager::RemainTimeToString(-1), "");
    // Wednesday noon: Thursday .. Sunday and half of Wednesday until Monday 00:00.
    EXPECT_DOUBLE_EQ(DateManager::CalcRemainTimeToWeekend(DateTime::FromCivil(2021, 1, 6, 12), false),
                     (4 * 24 + 12) * 3600.0);
    // Sunday evening ends the week at midnight; Monday 00:00 has a whole week ahead.
    EXPECT_DOUBLE_EQ(DateManager::CalcRemainTimeToWeekend(DateTime::FromCivil(2021, 1, 10, 23), false),
                     3600.0);
    // At the boundary itself the result is the full 604800 seconds, not zero.
    EXPECT_DOUBLE_EQ(DateManager::CalcRemainTimeToWeekend(DateTime::FromCivil(2021, 1, 11), false),
                     7 * 86400.0);
}

TEST(DateManager, ServerTimeAnswerSetsTheWeekAndRunsCallbacks) {
    DateManager::ResetForTests();
    float now = 100.0f;
    DateManager::realtime = [&now] { return now; };
    std::vector<std::string> ran;
    DateManager::AddServerTimeCallBack("PullList", [&] { ran.push_back("PullList"); });
    DateManager::AddServerTimeCallBack("PushScore", [&] { ran.push_back("PushScore"); });
    // Empty text, trailing letters, a negative number and a word are each refused: the time stays
    // at -1 and no callback runs.
    for (const std::string bad : {"", "12x", "-5", "nan"}) {
        DateManager::GetServerTimeListener(&bad);
        EXPECT_EQ(DateManager::serverTime, -1) << bad;
    }
    // Null is how a failed request reports itself; the callbacks stay registered for the next
    // answer.
    DateManager::GetServerTimeListener(nullptr);
    EXPECT_TRUE(ran.empty());

    // The newline at the end is accepted, unlike the letter in "12x" above.
    const std::string jan6 = "1609934400\n"; // Wednesday 2021-01-06 12:00 UTC
    DateManager::GetServerTimeListener(&jan6);
    EXPECT_EQ(DateManager::RankWeekString, "20212");
    // PushScore runs first although it was added second.
    EXPECT_EQ(ran, (std::vector<std::string>{"PushScore", "PullList"}));
    EXPECT_FALSE(DateManager::CheckForNewCalc());
    // The answer was for noon, so midnight is 12 hours off; the extra second passes it and a new
    // calculation is due.
    now += 12 * 3600.0f + 1.0f; // past the next midnight
    EXPECT_TRUE(DateManager::CheckForNewCalc());
    DateManager::ResetForTests();
}

TEST(TopRunManager, UserNameCut) {
    // With "=>" at k in a text of length L, the L - k - 6 characters from k + 3.
    const std::string info = R"({"c":"SE", "nick":"Kit"})";
    // The arrow is at 7 and the text has 37 characters, so 37 - 7 - 6 = 24 are taken from index
    // 10: exactly the inner object, without the space and brace around it.
    EXPECT_EQ(TopRunManager::CutUserInfo("{\"user\"=> " + info + " }\n"), info);
    // Here k is 2 and L is 12, so 4 characters are taken from index 5.
    EXPECT_EQ(TopRunManager::CutUserInfo("ab=>cnickdef"), "nick");
    EXPECT_FALSE(TopRunManager::CutUserInfo(R"({"status":0,"msg":"unknown player"})"));
    EXPECT_FALSE(TopRunManager::CutUserInfo("nick but no arrow"));
    // With k = 4 and L = 8 the length would be -2, so there is no result.
    EXPECT_FALSE(TopRunManager::CutUserInfo("nick=>ab")); // too short to cut
}

// Each border is tried from both sides: ranks 1 to 3 are gold, 4 to 10 silver, 11 to 20 bronze.
// Zero and negative ranks mean no place and earn nothing.
TEST(TopRunManager, MedalsByRank) {
    struct Case {
        int rank;
        TopRunMedal medal;
    } cases[] = {{0, TopRunMedal::None},    {1, TopRunMedal::Gold},    {3, TopRunMedal::Gold},
                 {4, TopRunMedal::Silver},  {10, TopRunMedal::Silver}, {11, TopRunMedal::Bronze},
                 {20, TopRunMedal::Bronze}, {21, TopRunMedal::None},   {-1, TopRunMedal::None}};
    for (const Case& c : cases)
        EXPECT_EQ(TopRunManager::MedalForRank(c.rank), c.medal) << c.rank;
}

TEST(TopRunManager, PendingScoreMaskIsItsOwnInverseAndHidesTheScore) {
    // Zero is included because its masked form must differ from 0 too. The same function masks and
    // unmasks, so applying it twice has to give the score back.
    for (int s : {0, 1, 65535, 9'999'999}) {
        EXPECT_EQ(TopRunManager::MaskScore(TopRunManager::MaskScore(s)), s);
        EXPECT_NE(TopRunManager::MaskScore(s), s);
    }
}

TEST(DailyWordFetch, KeyShape) {
    // A fixed seed, so a key that fails can be produced again.
    engine::RandomStream rng(7);
    for (int i = 0; i < 200; ++i) {
        const std::string key = game::DailyWord::GenerateKey(rng);
        ASSERT_GE(key.size(), 7u);
        ASSERT_LE(key.size(), 9u);
        // Four letters stand before the number and two after it, so its length is the key's less
        // 6: one to three digits for keys of 7 to 9 characters.
        const std::string digits = key.substr(4, key.size() - 6);
        for (size_t j : {0u, 1u, 2u, 3u})
            EXPECT_TRUE(key[j] >= 'A' && key[j] <= 'Z') << key;
        EXPECT_TRUE(key[key.size() - 1] >= 'A' && key[key.size() - 2] >= 'A') << key;
        // The number is written without leading zeros, and a lone 0 is allowed.
        EXPECT_TRUE(digits == "0" || digits[0] != '0') << key;
        EXPECT_LE(std::stoi(digits), 998) << key;
    }
}

TEST(DailyWordFetch, DigestCheck) {
    const std::string key = "ABCD12EF", secret = "s3cr3t";
    std::vector<std::string> f = {"1", "TRAIN", "2021-01-06", "", "5", "6", "x", "0", "0", "3600"};
    // The digest is taken over the fields joined without separators, with the key and the secret
    // in the place of field 3, which holds the digest itself.
    f[3] = engine::Sha1Hex("1TRAIN2021-01-06" + key + secret + "56x003600");
    EXPECT_TRUE(game::DailyWord::SHA1HashCheck(f, key, secret));
    std::vector<std::string> upper = f;
    // The hex digits are compared without regard to case.
    for (char& c : upper[3])
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(game::DailyWord::SHA1HashCheck(upper, key, secret));
    EXPECT_FALSE(game::DailyWord::SHA1HashCheck(f, key, "other"));
    EXPECT_FALSE(game::DailyWord::SHA1HashCheck(f, "ABCD13EF", secret));
    std::vector<std::string> word = f;
    word[1] = "TRAIL";
    EXPECT_FALSE(game::DailyWord::SHA1HashCheck(word, key, secret));
    // Nine fields instead of ten are refused, whatever the digest says.
    EXPECT_FALSE(game::DailyWord::SHA1HashCheck({f.begin(), f.begin() + 9}, key, secret));
}

} // namespace

// The last field is the word's lifetime in seconds. With 0 the word is accepted and already
// expired, so only the time since the last request decides whether another goes out.
TEST(DailyWordFetch, AnAnswerThatExpiresAtOnceIsFetchedAgainAfterTheThrottle) {
    const std::string key = "ABCD12EF", secret = "s3cr3t";
    std::vector<std::string> f = {"1", "TRAIN", "2021-01-06", "", "5", "6", "x", "0", "0", "0"};
    f[3] = engine::Sha1Hex("1TRAIN2021-01-06" + key + secret + "56x000");
    std::string answer;
    for (const std::string& field : f)
        answer += (answer.empty() ? "" : ";") + field;
    game::PlayerInfo& p = game::PlayerInfo::Instance();
    ASSERT_TRUE(game::DailyWord::ApplyAnswer(answer, key, secret, p));
    EXPECT_EQ(p.dailyWord(), "TRAIN");
    EXPECT_LE(p.dailyWordTimeLeft(), 0.0);
    // Nothing listens there: only whether a request goes out matters.
    const std::string url = "http://127.0.0.1:1/qz_dailyquests2.php";
    game::DailyWord::_lastRequestTime = game::DateTime::UtcNow();
    EXPECT_FALSE(game::DailyWord::DownloadDailyIfExpired(url)); // held back
    // 121 seconds back is past the throttle, so this request does go out.
    game::DailyWord::_lastRequestTime = game::DateTime::UtcNow().AddSeconds(-121);
    EXPECT_TRUE(game::DailyWord::DownloadDailyIfExpired(url));
    // Drops the request just sent, and the last request time is cleared so that later tests are
    // not held back by this one.
    engine::Http::Reset();
    game::DailyWord::_lastRequestTime = game::DateTime::MinValue();
}
