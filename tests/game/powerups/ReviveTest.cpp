/*
 * Checks the offer to go on after a death, from the popup to the revived character. The fixture
 * runs the real screen controller and Revive object over fakes that record what is asked of the
 * run. Paying with keys or finishing a video doubles the next price, while declining or letting
 * the clock run out ends in SkipRevive. SendRevive plays its effect first and then calls on the
 * run, so those tests step time before they compare the recorded calls.
 */
#include "game/powerups/Revive.h"

#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UISprite.h"
#include "game/content/ReviveEffect.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/SaveMeManager.h"
#include "game/powerups/SaveMePopup.h"
#include "support/RecordingContracts.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using game::RevivePlace;

class FakeReviveRun final : public game::ReviveRun {
public:
    RevivePlace place = RevivePlace::InPlace;
    float z = 1000.0f, speed = 1.0f;
    std::vector<std::string> calls;
    int skips = 0;
    RevivePlace Place() const override { return place; }
    float CharacterZ() const override { return z; }
    float NormalizedGameSpeed() const override { return speed; }
    void LayEmptyPieces(float at, float distance) override {
        // Casting to int drops the fraction, so a start of 1000.0 and a distance of 400.0 are
        // recorded as "empty 1000 400", and a whole revive can be compared as a list of strings.
        calls.push_back("empty " + std::to_string(static_cast<int>(at)) + " " +
                        std::to_string(static_cast<int>(distance)));
    }
    void Revive() override { calls.push_back("revive"); }
    bool IsTramcarActive() const override { return false; }
    void MoveCharacterToRevivePosition(bool useLast) override {
        calls.push_back(useLast ? "move last" : "move next");
    }
    void StartJump(float h) override { calls.push_back("jump " + std::to_string(static_cast<int>(h))); }
    void PlayReviveSound() override {}
    // The co_return makes this a coroutine that ends without waiting. A skip is counted here and
    // not added to calls.
    engine::Sequence SkipRevive() override {
        ++skips;
        co_return;
    }
};

// Reports an unpaused run in progress and ignores requests, so pausing or restarting from a screen
// has no effect in these tests.
class ReviveFakeRun final : public game::UIRunControl {
public:
    bool HasRunController() const override { return true; }
    bool IsInGame() const override { return true; }
    bool IsPausedByPlayer() const override { return false; }
    void TriggerPause(bool) override {}
    void StartNewRun() override {}
    void ReturnToTopMenu() override {}
};

// The real screens over a run in progress, the revive object, and a profile in a scratch folder.
class ReviveFixture : public testing_support::SceneFixture {
protected:
    ReviveFixture() {
        engine::Input::Install();
        // The process id keeps test processes that run side by side out of each other's folders.
        // The folder is emptied before it becomes the save folder, since files from an earlier
        // process with the same id would otherwise be read as this test's profile.
        dir_ = fs::temp_directory_path() / ("rw-revive-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        engine::Resources::SetSaveDir(dir_.string());
        // The price is reached through static functions and outlives a fixture. Without this
        // reset, a price doubled in one test would carry into the next.
        game::SaveMeManager::ResetSaveMeForNewRun();
        revive = Create("Revive")->AddComponent<game::Revive>();
        revive->run = &run;
        controller = Create("UIRoot")->AddComponent<game::UIScreenController>();
        controller->run = &fakeRun;
        controller->tasks = &tasks;
        Step();
        controller->PushScreen("IngameUI");
    }
    ~ReviveFixture() override { fs::remove_all(dir_); }

    /// Opens the offer (its clock's first frame runs at once).
    game::SaveMePopup& Open() {
        controller->QueuePopup("SaveMePopup");
        auto* p = dynamic_cast<game::SaveMePopup*>(controller->GetScreenFromCache("SaveMePopup"));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    bool Showing() const { return controller->GetCurrentPopupName() == "SaveMePopup"; }
    // A popup without a price label gives "?", which fails the comparison instead of dereferencing
    // null.
    std::string Price(game::SaveMePopup& p) const { return p.saveMePrice ? p.saveMePrice->shownText() : "?"; }

    FakeReviveRun run;
    ReviveFakeRun fakeRun;
    testing_support::RecordingContracts::Tasks tasks;
    game::Revive* revive = nullptr;
    game::UIScreenController* controller = nullptr;

private:
    fs::path dir_;
};

TEST_F(ReviveFixture, KeyPricesDoubleWithEachReviveOfARun) {
    game::PlayerInfo::Instance().SetAmountOfKeys(3);
    struct Step_ {
        const char* price;
        int keysAfter;
        bool revived;
    };
    // Three keys pay for prices 1 and 2 and leave none. The third offer costs 4, so OnUseKeys
    // spends nothing, the popup stays open and no third spending is reported.
    for (const Step_ s : {Step_{"1", 2, true}, Step_{"2", 0, true}, Step_{"4", 0, false}}) {
        SCOPED_TRACE(s.price);
        game::SaveMePopup& p = Open();
        EXPECT_EQ(Price(p), s.price);
        p.OnUseKeys();
        EXPECT_EQ(game::PlayerInfo::Instance().amountOfKeys(), s.keysAfter);
        EXPECT_EQ(Showing(), !s.revived);
        StepSeconds(0.5);
    }
    EXPECT_EQ(tasks.reports, (std::vector<std::pair<game::TaskTarget, int>>{
                                 {game::TaskTarget::SpendKeys, 1}, {game::TaskTarget::SpendKeys, 2}}));
    EXPECT_EQ(run.skips, 0);
}

TEST_F(ReviveFixture, AVideoReviveCostsNoKeysButDoublesThePriceAndDecliningResetsIt) {
    game::PlayerInfo::Instance().SetAmountOfKeys(5);
    game::SaveMePopup& p = Open();
    // No ads layer yet: only the key price is offered.
    EXPECT_FALSE(p.WatchVideoBtn->gameObject()->activeSelf());
    p.ReviveGameSuc(); // the rewarded video finished
    EXPECT_EQ(game::PlayerInfo::Instance().amountOfKeys(), 5);
    EXPECT_EQ(game::SaveMeManager::GetNumberOfKeysToSaveMe(), 2);
    StepSeconds(0.5);
    Open();
    // This is longer than the first second, in which closing is ignored, so CloseSaveMe counts as
    // a decline. That skips the revive and takes the price from 2 back to 1.
    StepSeconds(1.5);
    p.CloseSaveMe();
    EXPECT_FALSE(Showing());
    Step();
    EXPECT_EQ(run.skips, 1);
    EXPECT_EQ(game::SaveMeManager::GetNumberOfKeysToSaveMe(), 1);
}

TEST_F(ReviveFixture, TheKeyPriceCarriesTheKeyIconLeftOfItAsTheShopsPricesDo) {
    game::SaveMePopup& p = Open();
    ASSERT_NE(p.UseKeysBtn, nullptr);
    ASSERT_NE(p.saveMePrice, nullptr);
    engine::Transform* t = p.UseKeysBtn->transform().Find("KeyIcon");
    // A missing KeyIcon gives null here and fails the assertion below instead of crashing.
    auto* icon = t ? t->gameObject()->GetComponent<engine::UISprite>() : nullptr;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->sprite, "icon_key");
    EXPECT_TRUE(icon->gameObject()->activeInHierarchy());
    // Laid out in the button as a button lays out its icon and caption: the icon at the left of
    // the price's row, the price beside it, neither covering the other.
    const engine::Rect button{0, 0, 140, 80};
    const engine::Rect i = icon->Layout(button, 1.0f), price = p.saveMePrice->Layout(button, 1.0f);
    EXPECT_LE(i.xMax(), price.x);
    EXPECT_GE(i.x, button.x);
    EXPECT_LE(price.xMax(), button.xMax());
    // The vertical centres are compared, not the edges, so the icon and the price may differ in
    // height.
    EXPECT_LT(std::abs((i.y + i.height / 2) - (price.y + price.height / 2)), 2.0f) << "one row";
}

TEST_F(ReviveFixture, CancelIsDeafDuringTheFirstSecond) {
    game::SaveMePopup& p = Open();
    ASSERT_NE(p.CancelBtn, nullptr);
    StepSeconds(0.5);
    EXPECT_FALSE(p.CancelBtn->interactable) << "greyed while it is deaf";
    // Half a second in, a direct call is ignored as well, so the delay does not rest on the greyed
    // button alone. After another second the offer is 1.5 s old and the click works.
    p.CloseSaveMe();
    EXPECT_TRUE(Showing());
    StepSeconds(1.0);
    EXPECT_TRUE(p.CancelBtn->interactable);
    p.CancelBtn->Click();
    EXPECT_FALSE(Showing());
    // The next offer starts deaf again.
    Open();
    // The second offer is read through the first one's reference: the cached popup is used again,
    // so opening it has to restart the delay.
    EXPECT_FALSE(p.CancelBtn->interactable);
}

TEST_F(ReviveFixture, TheClockShowsTenFirstAndEndsTheOfferAtAboutTenPointTwoSeconds) {
    game::SaveMePopup& p = Open();
    EXPECT_EQ(p.timeLabel->shownText(), "00:00:10");
    StepSeconds(0.5);
    EXPECT_EQ(p.timeLabel->shownText(), "00:00:09");
    // This makes 0.5 + 9.6 = 10.1 s, when the label is already at zero but the offer still stands.
    // Another 0.2 s makes 10.3 s, by which time it has closed and counted as a skip.
    StepSeconds(9.6);
    EXPECT_TRUE(Showing());
    EXPECT_EQ(p.timeLabel->shownText(), "00:00:00");
    StepSeconds(0.2);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(run.skips, 1);
}

TEST_F(ReviveFixture, TheBackKeyDeclinesTheOffer) {
    Open();
    // There is no wait before the key press: the back key declines at once, even within the second
    // in which the cancel button is ignored.
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    Step();
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    Step();
    EXPECT_FALSE(Showing());
    EXPECT_EQ(run.skips, 1);
}

TEST_F(ReviveFixture, TheReviveClearsTheCourseAheadThenPlacesTheCharacterByTheKindOfDeath) {
    struct Case {
        RevivePlace place;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {RevivePlace::InPlace, {"empty 1000 400", "revive", "jump 15"}},
        {RevivePlace::LastCheckpoint, {"empty 1000 400", "revive", "move last", "jump 15"}},
        {RevivePlace::NextCheckpoint, {"empty 1000 400", "revive", "move next", "jump 15"}},
    };
    testing_support::EventRecorder<> revived(revive->onRevive);
    // In the expected calls, 1000 is the fake's CharacterZ and 400 the length cleared at this
    // speed. The clearing comes before the revive, and the move, where there is one, before the
    // jump.
    run.speed = 1.6f;
    for (const Case& c : cases) {
        // The calls are cleared so that each case compares its own list. The event recorder is not
        // cleared and reaches 3 over the three cases.
        run.calls.clear();
        run.place = c.place;
        revive->SendRevive();
        EXPECT_TRUE(run.calls.empty()); // the effect plays first
        StepSeconds(0.2);
        EXPECT_EQ(run.calls, c.calls);
    }
    EXPECT_EQ(revived.count(), 3u);
}

} // namespace

namespace {

TEST_F(ReviveFixture, EveryReviveFlashesTheEffectFromItsFirstSpark) {
    engine::GameObject* character = Create("Character");
    revive->reviveParticle = game::BuildReviveEffect(character->transform());
    auto* ps = revive->reviveParticle->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // The second pass matters: its first check shows that the effect was hidden again after the
    // first revive, and its particle count that the burst starts afresh.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(revive->reviveParticle->activeSelf()) << "hidden outside a revive";
        revive->SendRevive();
        Step();
        EXPECT_TRUE(revive->reviveParticle->activeSelf());
        EXPECT_GT(ps->particleCount(), 30) << "the burst";
        StepSeconds(0.2);
    }
}

} // namespace
