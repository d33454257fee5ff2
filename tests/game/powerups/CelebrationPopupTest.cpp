// The celebration popup over the shipped popup file and a scratch save folder: the jackpot rules,
// the captions, the back key at each stage, and a reward paid exactly once across a kill.
#include "game/powerups/CelebrationPopup.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Strings.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/Chest.h"
#include "game/powerups/Upgrades.h"
#include "game/startup/GameTables.h"
#include "support/RecordingTasks.h"
#include "support/SceneFixture.h"
#include "support/ScratchGameData.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace game {
namespace {

namespace fs = std::filesystem;
using Origin = CelebrationRewardOrigin;
using Type = CelebrationRewardType;
using Stage = CelebrationPopup::Stage;

// Fills in the three fields these tests vary and leaves the rest at their defaults. A symbol
// reward also needs characterType, which its test sets afterwards.
CelebrationReward Reward(Origin origin, Type type, int amount) {
    CelebrationReward r;
    r.origin = origin;
    r.rewardType = type;
    r.amount = amount;
    return r;
}

TEST(CelebrationRules, JackpotsAreChestCoinsFromTheirThreshold) {
    struct Case {
        Origin origin;
        int amount;
        bool jackpot, mega;
    };
    // The two rules differ in more than the amount. A jackpot needs the chest's own threshold or
    // more, while a mega jackpot needs strictly more than superchestGreatAmount. Exactly 300,000
    // coins from a super chest are a jackpot but no mega one; 300,001 are both. The last row shows
    // that the mega rule does not ask for a chest: the same amount from a new high score is mega
    // without being a jackpot.
    const Case cases[] = {
        {Origin::Chest, Chest::chestGreatAmount, true, false},
        {Origin::Chest, Chest::chestGreatAmount - 1, false, false},
        {Origin::SuperChest, Chest::chestGreatAmount, false, false},
        {Origin::SuperChest, Chest::superchestGreatAmount, true, false},
        {Origin::SuperChest, Chest::superchestGreatAmount + 1, true, true},
        {Origin::NewHighScore, Chest::superchestGreatAmount + 1, false, true},
    };
    for (const Case& c : cases) {
        const CelebrationReward r = Reward(c.origin, Type::coins, c.amount);
        EXPECT_EQ(CelebrationPopup::IsJackpot(r), c.jackpot) << engine::EnumName(c.origin) << " " << c.amount;
        EXPECT_EQ(CelebrationPopup::IsMegaJackpot(r), c.mega)
            << engine::EnumName(c.origin) << " " << c.amount;
    }
    // A large amount is not enough by itself: the reward must also be coins.
    EXPECT_FALSE(CelebrationPopup::IsJackpot(Reward(Origin::Chest, Type::keys, 200000)));
    EXPECT_EQ(CelebrationPopup::FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(CelebrationPopup::FormatThousands(999), "999");
}

// Runs the real controller and popup frame by frame, with a recorder for tasks so that tests can
// count what a payout reports. Members are built before the constructor body runs, so data_ exists
// when the tables are loaded, and it goes only after the destructor body has finished.
class CelebrationFixture : public testing_support::SceneFixture {
protected:
    CelebrationFixture() {
        engine::Input::Install();
        Characters::LoadFile();
        CharacterThemes::LoadFile();
        Upgrades::Load();
        GameTables::Install();
        controller = Create("UIRoot")->AddComponent<UIScreenController>();
        controller->tasks = &tasks;
        // One frame lets the new controller get through its start-up before a test queues a popup
        // on it.
        Step();
    }
    ~CelebrationFixture() override {
        // These settings are shared by the whole process. A test that stops early, for instance
        // while the popup runs at four times speed, would otherwise hand them on to the next test.
        RewardManager::canShowMultipleQueuedCelebrations = false;
        engine::Time::SetTimeScale(1.0f);
        PlayerInfo::SetTables(nullptr);
    }
    PlayerInfo& Profile() { return PlayerInfo::Instance(); }
    // Queues the reward first and only then asks for the popup, since the popup shows what is
    // pending. The popup belongs to the controller's screen cache, so callers must not delete it.
    CelebrationPopup& Open(const CelebrationReward& r) {
        RewardManager::AddRewardToUnlock(r, true);
        controller->QueueChest();
        auto* p = dynamic_cast<CelebrationPopup*>(controller->GetScreenFromCache("CelebrationPopup"));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Press and release each get a frame of their own. Without the release the key would stay
    // down, and the next call would not be a new press.
    void PressBack() {
        engine::Input::InjectKey(engine::KeyCode::Escape, true);
        Step();
        engine::Input::InjectKey(engine::KeyCode::Escape, false);
        Step();
    }
    /// Steps until the popup reaches `stage` (at most `seconds`).
    void StepUntil(CelebrationPopup& p, Stage stage, double seconds = 12.0) {
        // Counts nominal frames of 1/60 s and not scaled game time, so the default of 12 s allows
        // about 720 steps even while the popup runs faster.
        for (double t = 0.0; t < seconds && p.stage != stage; t += 1.0 / 60.0)
            Step();
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_EQ(p.stage, stage);
    }

    testing_support::RecordingTasks tasks;
    UIScreenController* controller = nullptr;

private:
    testing_support::ScratchGameData data_{
        "rw-celebration", RAILWILD_TEST_DATA_DIR, {"Text", "Settings", "Prefabs", "UI", "Characters"}};
};

TEST_F(CelebrationFixture, TheBackKeyOpensSpeedsUpAndContinues) {
    CelebrationPopup& p = Open(Reward(Origin::Chest, Type::keys, 3));
    ASSERT_EQ(controller->GetCurrentPopupName(), "CelebrationPopup");
    EXPECT_EQ(p.stage, Stage::Closed);
    EXPECT_FALSE(p.anotherReward) << "a single reward";
    StepSeconds(1.0);
    EXPECT_EQ(p.stage, Stage::Closed) << "a chest waits to be opened";
    PressBack();
    EXPECT_TRUE(p.celebrationHasStarted);
    // The second press is meant as a speed-up, so the test waits half a second and checks
    // maySetTimeScale before it sends the key.
    StepSeconds(0.5);
    ASSERT_TRUE(p.maySetTimeScale);
    PressBack();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 4.0f);
    StepUntil(p, Stage::Waiting);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "back to normal speed once it waits for the tap";
    // The scratch profile starts with 5 keys. The reward's 3 are already added here, before the
    // player taps to continue.
    EXPECT_EQ(Profile().amountOfKeys(), 5 + 3);
    EXPECT_EQ(p.bigLabel->shownText(), "3 KEYS");
    PressBack();
    EXPECT_FALSE(controller->IsPopupAlreadyQueued("CelebrationPopup"));
    EXPECT_TRUE(Profile().pendingRewards().empty());
}

TEST_F(CelebrationFixture, AMegaJackpotShowsItsLastValueAfterOneFrame) {
    // One coin above the threshold is the smallest mega jackpot, 300,001 coins.
    CelebrationPopup& p = Open(Reward(Origin::SuperChest, Type::coins, Chest::superchestGreatAmount + 1));
    p.openButton->Click();
    StepUntil(p, Stage::Jackpot);
    // The count-up starts 0.5 s into the caption and waits 0.5 s before its first frame.
    for (int i = 0; i < 600 && p.jackpotBigLabel->shownText().empty(); ++i)
        Step();
    // The first text appears on the first counting frame and must not be the total yet. Nothing
    // has been reported to the tasks at this point either.
    EXPECT_NE(p.jackpotBigLabel->shownText(), "300,001 COINS") << "one frame of counting";
    EXPECT_EQ(tasks.Count(TaskTarget::EarnCoin), 0);
    Step();
    EXPECT_EQ(p.jackpotBigLabel->shownText(), "300,001 COINS");
    EXPECT_EQ(tasks.Sum(TaskTarget::EarnCoin), Chest::superchestGreatAmount + 1);
    // The scratch profile began without coins, so the balance equals the reward.
    EXPECT_EQ(Profile().amountOfCoins(), Chest::superchestGreatAmount + 1);
}

TEST_F(CelebrationFixture, SymbolsThatCompleteACharacterShowTheTrophyText) {
    const int price = Characters::GetPrice(CharacterType::gobbo);
    // Leaves the character five symbols short. CaptionFor reads the profile as it is before the
    // payout and adds the reward itself: 3 more leave 2 to collect, 5 more complete the set.
    Profile().CollectSymbol(CharacterType::gobbo, price - 5);
    CelebrationReward r = Reward(Origin::Chest, Type::symbol, 3);
    r.characterType = CharacterType::gobbo;
    EXPECT_EQ(CelebrationPopup::CaptionFor(r, Profile()).sub, "Collect 2 more tokens to unlock Gobbo");
    r.amount = 5;
    EXPECT_EQ(CelebrationPopup::CaptionFor(r, Profile()).sub, "You unlocked Gobbo!");

    CelebrationPopup& p = Open(r);
    p.openButton->Click();
    StepUntil(p, Stage::Waiting);
    EXPECT_TRUE(Profile().IsCollectionComplete(CharacterType::gobbo));
    // Only the popup's payout of 5 reaches the recorder; the symbols given straight to the profile
    // above are not in the sum.
    EXPECT_EQ(tasks.Sum(TaskTarget::Symbols), 5);
}

TEST_F(CelebrationFixture, AKillBeforeThePayoutKeepsTheRewardAndOneAfterItNeverPaysTwice) {
    // Keys are paid at the payout point; coins when their count-up starts. Either way the disk
    // holds the reward queued and unpaid, or paid and gone.
    for (const Type type : {Type::keys, Type::coins}) {
        SCOPED_TRACE(engine::EnumName(type));
        // Both passes share one profile, so the second starts with the 40 keys won in the first
        // and the balances must be read again. Adding keys and coins lets the same checks serve
        // both types, as only one of the two grows in a pass.
        const int keys0 = Profile().amountOfKeys(), coins0 = Profile().amountOfCoins();
        CelebrationPopup& p = Open(Reward(Origin::Chest, type, 40));
        p.openButton->Click();
        StepUntil(p, Stage::Opening);
        {
            // Loaded from the save and not taken from the live profile, so it sees only what has
            // really been written.
            const PlayerInfo afterKill; // what a restart would load now
            EXPECT_EQ(afterKill.pendingRewards().size(), 1u);
            EXPECT_EQ(afterKill.amountOfKeys() + afterKill.amountOfCoins(), keys0 + coins0);
        }
        // Dropping the reward from the queue and adding its 40 must reach the disk together. A
        // save between the two would lose the reward or pay it again after a restart.
        StepUntil(p, Stage::Payout);
        {
            const PlayerInfo afterKill;
            EXPECT_TRUE(afterKill.pendingRewards().empty());
            EXPECT_EQ(afterKill.amountOfKeys() + afterKill.amountOfCoins(), keys0 + coins0 + 40);
        }
        p.continueButton->Click();
        EXPECT_TRUE(controller->IsPopupAlreadyQueued("CelebrationPopup"))
            << "a tap before the prompt is ignored";
        StepUntil(p, Stage::Waiting);
        p.continueButton->Click();
        StepSeconds(0.2);
        EXPECT_FALSE(controller->IsPopupAlreadyQueued("CelebrationPopup"));
        EXPECT_EQ(Profile().amountOfKeys() + Profile().amountOfCoins(), keys0 + coins0 + 40);
    }
}

TEST_F(CelebrationFixture, EveryRewardOfAGameOverIsShownInQueueOrder) {
    // Queued before Open adds the high score, so the chest comes first in the list.
    RewardManager::AddRewardToUnlock(Reward(Origin::Chest, Type::keys, 1), true);
    CelebrationReward best = Reward(Origin::NewHighScore, Type::highscore, 0);
    // Has to be set before Open, so that the popup takes both pending rewards into one showing.
    RewardManager::canShowMultipleQueuedCelebrations = true;
    CelebrationPopup& p = Open(best);
    ASSERT_EQ(p.rewardsToUnlock.size(), 2u);
    EXPECT_TRUE(p.anotherReward);
    EXPECT_EQ(p.rewardsToUnlock[0].origin, Origin::Chest);
    p.openButton->Click();
    StepUntil(p, Stage::Waiting);
    p.continueButton->Click();
    Step();
    // currentReward counts from 0, so 1 is the second and last reward, and anotherReward drops to
    // false.
    EXPECT_EQ(p.currentReward, 1);
    EXPECT_FALSE(p.anotherReward);
    // A new best needs no opening: it plays at once.
    StepUntil(p, Stage::Waiting);
    p.continueButton->Click();
    StepSeconds(0.2);
    EXPECT_TRUE(Profile().pendingRewards().empty());
    // The popup switches this mode off itself when it is done, so it does not carry over to the
    // next popup.
    EXPECT_FALSE(RewardManager::canShowMultipleQueuedCelebrations);
    EXPECT_FALSE(controller->IsPopupAlreadyQueued("CelebrationPopup"));
}

} // namespace
} // namespace game
