/*
 * Ends runs with chosen scores and coins and checks what the game-over screen records, queues and
 * shows. EndRun puts the figures into GameStats and triggers the controller; by the time it
 * returns, the coins are banked, a new best is stored and its celebration is queued in the
 * profile. The coin count-up is display only, and it waits while a celebration popup is open.
 * Tests then advance the frames and read the profile, the queue, the recorded tasks and the
 * labels.
 */
#include "game/powerups/GameOverScreen.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/platform/Input.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankBadge.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/GameStats.h"
#include "support/RecordingContracts.h"
#include "support/SceneFixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using game::CelebrationRewardOrigin;

// Stands for the run towards the controller. It says that a run controller exists, reports no
// pause and counts the requests for a new run, so the play button can be checked without starting
// a game.
class GameOverScreenFakeRun final : public game::UIRunControl {
public:
    bool inGame = false;
    int starts = 0;
    bool HasRunController() const override { return true; }
    bool IsInGame() const override { return inGame; }
    bool IsPausedByPlayer() const override { return false; }
    void TriggerPause(bool) override {}
    void StartNewRun() override { ++starts; }
    void ReturnToTopMenu() override {}
};

// The real screens plus a stand-in celebration popup, over a scratch save folder.
class GameOverFixture : public testing_support::SceneFixture {
protected:
    GameOverFixture() {
        engine::Input::Install();
        const fs::path real = RAILWILD_TEST_DATA_DIR;
        // The process id keeps test processes that run side by side out of each other's folder.
        // The removal below clears what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("rw-gameover-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data/UI");
        // Links give access to the real resources without copying them. UI/Popups is not among
        // them: it is made as a real folder below, because writing through a link would change the
        // real data.
        for (const char* sub : {"Text", "Settings", "Prefabs", "UI/Screens"})
            fs::create_directory_symlink(real / sub, dir_ / "data" / sub);
        fs::create_directory(dir_ / "data/UI/Popups");
        fs::copy_file(real / "UI/Style.json", dir_ / "data/UI/Style.json");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the controller can load it. The popup has only a panel: it pays nothing
        // and does not close by itself.
        std::ofstream(dir_ / "data/UI/Popups/CelebrationPopup.json")
            << R"({"name": "CelebrationPopup", "components": [{"type": "UIPanel", "stretch": 0}]})";
        engine::Resources::SetDataDir((dir_ / "data").string());
        engine::Resources::SetSaveDir((dir_ / "save").string());
        // Prefabs are cached by path, not by folder: the stand-in popup must not outlive this
        // fixture, nor a real one from an earlier test show through it.
        engine::Prefab::ClearCache();
        controller = Create("UIRoot")->AddComponent<game::UIScreenController>();
        controller->run = &run;
        controller->tasks = &tasks;
        Step();
    }
    ~GameOverFixture() override {
        // The data folder is pointed back before the scratch one is deleted. remove_all deletes
        // the links themselves and does not follow them, so the real resources stay.
        engine::Resources::SetDataDir(RAILWILD_TEST_DATA_DIR);
        engine::Prefab::ClearCache();
        fs::remove_all(dir_);
    }
    /// A run ended with this score and these coins.
    game::GameOverScreen& EndRun(int score, int coins) {
        // The game over is worked out from GameStats, so both values must be in place before it is
        // triggered. The screen returned is the controller's cached one and is not owned by the
        // caller.
        game::GameStats::Instance().SetScore(score);
        game::GameStats::Instance().SetCoins(coins);
        controller->GameOverTriggered();
        auto* s = dynamic_cast<game::GameOverScreen*>(controller->GetScreenFromCache("GameoverUI"));
        EXPECT_NE(s, nullptr);
        return *s;
    }
    game::PlayerInfo& Profile() { return game::PlayerInfo::Instance(); }
    // Reduces the pending rewards to their origins, in queue order, so that one comparison checks
    // both content and order.
    std::vector<CelebrationRewardOrigin> Queue() {
        std::vector<CelebrationRewardOrigin> q;
        for (const auto& r : Profile().pendingRewards())
            q.push_back(r.origin);
        return q;
    }

    GameOverScreenFakeRun run;
    testing_support::RecordingContracts::Tasks tasks;
    game::UIScreenController* controller = nullptr;

private:
    fs::path dir_;
};

TEST(GameOverCountUp, LastsFromAThirdOfASecondToThreeSecondsAndRoundsHalvesToEven) {
    struct Case {
        int coins;
        float seconds;
    };
    // The values lie on a straight line that stops at 3 s: 0.3 + 2.7 * coins / 200. For 100 coins
    // that is 0.3 + 1.35 = 1.65 s, and 5000 coins take no longer than 200.
    for (const Case c : {Case{0, 0.3f}, Case{100, 1.65f}, Case{200, 3.0f}, Case{5000, 3.0f}})
        EXPECT_NEAR(game::GameOverScreen::CountUpSeconds(c.coins), c.seconds, 1e-5f) << c.coins;
    EXPECT_EQ(game::GameOverScreen::CountAt(0, 1, 0.5f), 0); // 0.5 -> 0
    EXPECT_EQ(game::GameOverScreen::CountAt(0, 3, 0.5f), 2); // 1.5 -> 2
    // A finished count must land exactly on its target.
    EXPECT_EQ(game::GameOverScreen::CountAt(10, 20, 1.0f), 20);
}

TEST_F(GameOverFixture, ANewBestIsRecordedCelebratedAndAWeeklyCandidateOnlyUpToTenMillion) {
    struct Case {
        int best, score;
        bool celebrated, weeklyCandidate;
    };
    // The first case equals the old best, which does not count as a new one.
    for (const Case c : {Case{1000, 1000, false, false}, Case{1000, 1500, true, true},
                         Case{1000, 12'000'000, true, false}}) {
        SCOPED_TRACE(c.score);
        Profile().ResetHighestScoreTo(c.best);
        Profile().SetPendingRewards({});
        // The candidate carries over between cases: the 1500 of the second case must survive the
        // twelve million of the third.
        const int candidateBefore = Profile().weeklyHighestScoreTmp();
        game::GameOverScreen& s = EndRun(c.score, 0);
        EXPECT_EQ(s.newBest, c.celebrated);
        EXPECT_EQ(Profile().highestScore(), std::max(c.best, c.score));
        EXPECT_EQ(Profile().weeklyHighestScoreTmp(), c.weeklyCandidate ? c.score : candidateBefore);
        EXPECT_EQ(Queue().size(), c.celebrated ? 1u : 0u);
        EXPECT_EQ(tasks.Count(game::TaskTarget::BeatOwnHighscore), c.celebrated ? 1 : 0);
        // Reports add up over the fixture's life, so they are cleared for each case. Going back to
        // FrontUI then lets the next run bring up the game-over screen anew.
        tasks.reports.clear();
        controller->PushScreen("FrontUI");
        Step();
    }
}

// The ranking button's badge says whether the last run beat the week's best (not the all-time one).
TEST_F(GameOverFixture, TheRankBadgeTellsWhetherTheRunBeatTheWeeklyBest) {
    // An all-time best far above both scores keeps the new-best celebration out of this test.
    Profile().ResetHighestScoreTo(1'000'000);
    Profile().SetWeeklyHighestScoreValue(500);
    EndRun(800, 0);
    EXPECT_TRUE(game::RankBadge::IsOn());
    controller->PushScreen("FrontUI");
    Step();
    // 500 does not beat the week's best, whether that is still 500 or was raised to 800 by the
    // first run. The badge must therefore be switched off again and not keep its last state.
    EndRun(500, 0);
    EXPECT_FALSE(game::RankBadge::IsOn());
}

TEST_F(GameOverFixture, TheCoinsAreBankedAndSavedBeforeTheCountUpWhichATapCutsShort) {
    Profile().ResetHighestScoreTo(1'000'000);
    Profile().SetAmountOfCoins(50);
    // The 120 coins of the run join the 50 in the profile, which makes 170.
    game::GameOverScreen& s = EndRun(400, 120);
    EXPECT_EQ(Profile().numberOfRuns(), 1);
    EXPECT_EQ(Profile().amountOfCoins(), 170);
    EXPECT_EQ(tasks.Count(game::TaskTarget::GetExactlyAmountOfCoins), 1);
    // A kill now loses nothing: a fresh load reads the banked coins.
    EXPECT_EQ(game::PlayerInfo().amountOfCoins(), 170);
    EXPECT_TRUE(s.IsCountingUpCoins());
    // Counting 120 coins takes 0.3 + 1.62 = 1.92 s, so after 1.5 s the tap still comes in time to
    // cut it short.
    StepSeconds(1.5);
    EXPECT_TRUE(s.IsCountingUpCoins());
    s.tapCatcher->Click();
    EXPECT_FALSE(s.IsCountingUpCoins());
    // The tap jumps to the final values. Each coin is worth two points here, so the label ends at
    // 400 + 240 = 640.
    EXPECT_EQ(s.scoreLabel->shownText(), std::to_string(400 + 120 * 2));
    EXPECT_EQ(s.collectedCoinsLabel->shownText(), "120");
    // With nothing left to cut short, the catcher is switched off and takes no more taps.
    EXPECT_FALSE(s.tapCatcher->gameObject()->activeSelf());
    // Play again starts a run and the HUD takes over.
    s.playButton->Click();
    EXPECT_EQ(run.starts, 1);
    EXPECT_EQ(controller->GetTopScreenName(), "IngameUI");
}

TEST_F(GameOverFixture, CoinsTickAsTheyCountUpAndATapSilencesThem) {
    // The scratch folder has no audio linked into it, so a short tone is registered under the name
    // the screen plays.
    engine::AudioClip::Register("coin", engine::Synth::Tone("coin", 1200.0f, 0.05f));
    testing_support::RecordingContracts::Sound sound;
    controller->sound = &sound;
    Profile().ResetHighestScoreTo(1'000'000);
    game::GameOverScreen& s = EndRun(100, 200);
    // The count begins after 1.2 s, and 1.0 s of it follows. Counting 200 coins takes 3 s, so the
    // tap below still interrupts it.
    StepSeconds(1.2 + 1.0);
    const int ticks = sound.Played("coin");
    EXPECT_GT(ticks, 5);
    // Ticks keep a distance of at least kTickSeconds; the extra one allows for a tick right at the
    // start.
    EXPECT_LE(ticks, static_cast<int>(1.0 / game::GameOverScreen::kTickSeconds) + 1) << "a tick, not a buzz";
    s.tapCatcher->Click();
    StepSeconds(1.0);
    EXPECT_EQ(sound.Played("coin"), ticks);
    // sound lives only as long as this test body, while the controller lasts until the fixture
    // goes, so the pointer must be taken away first.
    controller->sound = nullptr;
}

TEST_F(GameOverFixture, AChestWonInTheRunIsCelebratedBeforeTheNewBestAndTheCoinsCountAfter) {
    game::CelebrationReward chest;
    chest.origin = CelebrationRewardOrigin::Chest;
    chest.rewardType = game::CelebrationRewardType::coins;
    chest.amount = 250;
    // Queued before the run ends, so the new best is appended behind it.
    game::RewardManager::AddRewardToUnlock(chest, true);
    game::GameOverScreen& s = EndRun(5000, 30);
    EXPECT_EQ(Queue(), (std::vector{CelebrationRewardOrigin::Chest, CelebrationRewardOrigin::NewHighScore}));
    EXPECT_EQ(controller->GetCurrentPopupName(), "CelebrationPopup");
    EXPECT_FALSE(s.IsCountingUpCoins());
    // Banked and on disk before the celebration: a kill during it keeps the run's coins.
    EXPECT_EQ(Profile().amountOfCoins(), 30);
    EXPECT_EQ(game::PlayerInfo().amountOfCoins(), 30);
    // Closing the popup is what lets the waiting count-up begin.
    controller->ClosePopup("CelebrationPopup");
    EXPECT_TRUE(s.IsCountingUpCoins());
    // The count-up does not bank the coins a second time. The chest's 250 are not in the balance
    // because the panel-only popup pays nothing.
    EXPECT_EQ(Profile().amountOfCoins(), 30);
    // The 1.2 s wait, 0.3 + 0.405 = 0.705 s of counting for 30 coins, 0.6 s after it and a margin
    // of 0.1 s come to about 2.6 s.
    StepSeconds(1.2 + game::GameOverScreen::CountUpSeconds(30) + 0.6 + 0.1);
    EXPECT_FALSE(s.IsCountingUpCoins());
    EXPECT_EQ(s.collectedCoinsLabel->shownText(), "30");
}

TEST_F(GameOverFixture, RewardsKeepTheirIdentityInTheQueue) {
    game::CelebrationReward r;
    r.origin = CelebrationRewardOrigin::CharacterUnlock;
    r.rewardType = game::CelebrationRewardType::character;
    game::RewardManager::AddRewardToUnlock(r, true);
    ASSERT_EQ(Profile().pendingRewards().size(), 1u);
    // A copy that keeps its Uid while the queue itself is being added to.
    const game::CelebrationReward queued = Profile().pendingRewards()[0];
    EXPECT_GT(queued.Uid, 0); // a reward without one gets a fresh identity
    game::RewardManager::AddRewardToUnlock(queued, true);
    EXPECT_EQ(Profile().pendingRewards().size(), 1u); // already queued: not again
    game::RewardManager::AddRewardToUnlock(game::CelebrationReward{}, true);
    EXPECT_TRUE(log.Has("RewardManager You can't add a not set reward to unlock"));
    // This form takes only an origin and is for prizes that are not known yet. A new high score is
    // not one of those, so it is refused and the queue stays as it was.
    game::RewardManager::AddRewardToUnlock(CelebrationRewardOrigin::NewHighScore);
    EXPECT_TRUE(log.Has("RewardManger Use this method for unknown prize only: MB, SMB,WCMB,WCSMB and MMB."));
    EXPECT_EQ(Profile().pendingRewards().size(), 1u);
}

} // namespace
