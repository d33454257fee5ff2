#include "HeadlessRun.h"
#include "engine/assets/Resources.h"
#include "game/meta/PlayerInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class GameOverFlowTest : public testing_support::HeadlessRun {};

TEST_F(GameOverFlowTest, ACancelInTheOffersFirstSecondIsRefusedAndSaysSo) {
    // The offer opens about 4.35 s in (seed 5's train, see below): 4.6 is in its first second.
    SaveReturningPlayer(0);
    const nlohmann::json r = Run("--seed 5 --seconds 7", "0.5 start\n4.6 press Cancel\n6.0 press Cancel\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["log"],
              (nlohmann::json{{{"level", "warning"},
                               {"text", "script line 2: the button \"Cancel\" shows disabled now"}}}));
    EXPECT_EQ(r["gameOvers"], 1) << "the second press declined the offer";
}

TEST_F(GameOverFlowTest, DieReviveForAKeyDieDeclineAndTheProfileKeepsTheRun) {
    // Seed 5 opens on a standing train in the middle lane: nobody steers, so the runner dies about
    // 3 s in; the first offer is taken with a key, the second (after the next crash, about 8.7 s
    // in) declined. 16 s is well before the second offer's clock would run out on its own. The
    // new best is celebrated first and a tap moves on to the count-up.
    SaveReturningPlayer(3);
    const nlohmann::json r =
        Run("--seed 5 --seconds 16",
            "0.5 start\n5.0 press UseKeysBtn\n11.0 press Cancel\n15.0 press ContinueButton\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    EXPECT_EQ(r["popups"], (nlohmann::json{"SaveMePopup", "SaveMePopup", "CelebrationPopup"}));
    EXPECT_EQ(r["revives"], (nlohmann::json{{"keys", 1}, {"video", 0}}));
    EXPECT_EQ(r["gameOvers"], 1);
    const auto& screens = r["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "GameoverUI"), screens.end()) << screens.dump();
    ASSERT_EQ(r["runs"].size(), 1u) << r["runs"].dump();
    const nlohmann::json& run = r["runs"][0];
    EXPECT_EQ(run["revives"], 1);
    EXPECT_EQ(run["dieType"], "Hit");
    const int score = run["score"], coins = run["coins"];
    EXPECT_GT(score, 0);
    EXPECT_GT(coins, 0);
    EXPECT_EQ(run["multiplier"], 1);
    // The final score counts each coin twice at multiplier 1.
    EXPECT_EQ(r["bestScore"], score + coins * 2);
    ASSERT_TRUE(r["missions"]["current"].is_array());
    EXPECT_EQ(r["missions"]["current"].size(), 3u);

    // What a fresh process reads back.
    const std::string before = engine::Resources::SaveDir();
    engine::Resources::SetSaveDir(save().string());
    game::PlayerInfo profile;
    engine::Resources::SetSaveDir(before);
    EXPECT_EQ(profile.amountOfCoins(), coins);
    EXPECT_EQ(profile.highestScore(), score + coins * 2);
    EXPECT_EQ(profile.amountOfKeys(), 2);
    EXPECT_EQ(profile.numberOfRuns(), 1);
    EXPECT_TRUE(profile.pendingRewards().empty()) << "the new best was celebrated";
}

TEST_F(GameOverFlowTest, TheRunnersJumpsAndRollsCountForTheFirstMissions) {
    SaveReturningPlayer(0);
    const nlohmann::json r =
        Run("--seed 1 --seconds 4", "0.5 start\n1.8 swipe up\n2.8 swipe down\n3.4 swipe up\n");
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["jumps"], 2);
    ASSERT_EQ(r["rolls"], 1);
    std::map<std::string, int> progress;
    for (const auto& m : r["missions"]["current"])
        progress[m["target"].get<std::string>()] = m["progress"].get<int>();
    EXPECT_EQ(progress["Jump"], 2) << r["missions"].dump();
    EXPECT_EQ(progress["Roll"], 1) << r["missions"].dump();
}

TEST_F(GameOverFlowTest, ReviveByVideoThenDoubleTheCoinsByVideo) {
    // Seed 5 again: the first offer is taken with a watched video (5 s under which the run waits),
    // the second declined; the new best is celebrated, and on the game-over screen a second video
    // doubles the run's coins.
    SaveReturningPlayer(0);
    const std::string script = "0.5 start\n5.0 press WatchVideoBtn\n16.0 press Cancel\n"
                               "20.0 press ContinueButton\n23.0 press DoubleBtn\n";
    const nlohmann::json r = Run("--seed 5 --seconds 30 --ads fill", script);
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    EXPECT_EQ(r["revives"], (nlohmann::json{{"keys", 0}, {"video", 1}}));
    EXPECT_EQ(r["gameOvers"], 1);
    ASSERT_EQ(r["runs"].size(), 1u) << r["runs"].dump();
    const int coins = r["runs"][0]["coins"];
    EXPECT_GT(coins, 0);

    nlohmann::json rewarded = nlohmann::json::array();
    for (const auto& a : r["ads"])
        if (a["kind"] == "rewarded") rewarded.push_back(a);
    EXPECT_EQ(rewarded,
              (nlohmann::json{
                  {{"kind", "rewarded"}, {"placement", 2}, {"outcome", "watched"}, {"reward", "revive"}},
                  {{"kind", "rewarded"},
                   {"placement", 3},
                   {"outcome", "watched"},
                   {"reward", std::to_string(coins) + " coins"}}}))
        << r["ads"].dump();

    const std::string before = engine::Resources::SaveDir();
    engine::Resources::SetSaveDir(save().string());
    game::PlayerInfo profile;
    engine::Resources::SetSaveDir(before);
    EXPECT_EQ(profile.amountOfCoins(), 2 * coins);
    EXPECT_EQ(profile.amountOfKeys(), 0);
}

TEST_F(GameOverFlowTest, FreeCoinsFromTheCoinBoxAndNoneOffline) {
    // The menu's first show brings its interstitial (3 s, the placeholder covers the menu); then
    // the coin counter opens the coin box; its video, watched, opens the reward, and Get pays it.
    SaveReturningPlayer(0);
    const std::string script = "3.5 press OpenShop\n4.0 press FreeCoinsBtn\n10.0 press GetBtn\n";
    const nlohmann::json r = Run("--seconds 11", script);
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    EXPECT_EQ(
        r["ads"],
        (nlohmann::json{
            {{"kind", "interstitial"}, {"placement", ""}, {"outcome", "shown"}, {"reward", ""}},
            {{"kind", "rewarded"}, {"placement", 0}, {"outcome", "watched"}, {"reward", "200 coins"}}}));
    {
        const std::string before = engine::Resources::SaveDir();
        engine::Resources::SetSaveDir(save().string());
        game::PlayerInfo profile;
        engine::Resources::SetSaveDir(before);
        EXPECT_EQ(profile.amountOfCoins(), 200);
    }
    // Offline: the no-network popup instead, no video asked for, nothing paid; the menu's
    // interstitial finds nothing to show.
    const nlohmann::json off = Run("--seconds 11 --ads offline", script);
    ASSERT_TRUE(off.is_object());
    EXPECT_EQ(off["ads"],
              (nlohmann::json{
                  {{"kind", "interstitial"}, {"placement", ""}, {"outcome", "noFill"}, {"reward", ""}}}));
    EXPECT_EQ(off["popups"], nlohmann::json{"NoNetworkPopup"});
}

} // namespace
