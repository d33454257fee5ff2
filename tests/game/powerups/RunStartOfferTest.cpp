// The run-start offer with a stand-in run: shown once per run for what is in stock, gone after
// its time, a flight's end or the run's end, and a late tap changes nothing.
#include "game/powerups/RunStartOffer.h"

#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/GameStats.h"
#include "support/RecordingTasks.h"
#include "support/SceneFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace game {
namespace {

namespace fs = std::filesystem;

// The run as the offer sees it, driven by plain flags. Megaheadstart() only counts, so a test has
// to set `flying` itself to play out the flight.
class FakeHost final : public RunStartHost {
public:
    bool ready = false, inGame = true, flying = false;
    int headstarts = 0;
    testing_support::RecordingTasks tasks;
    // Reading the flag also clears it, so one `ready = true` opens the offer once. Setting it
    // again stands for the next run.
    bool TakeSlideinReady() override { return std::exchange(ready, false); }
    bool IsInGame() const override { return inGame; }
    bool IsInFlight() const override { return flying; }
    void Megaheadstart() override { ++headstarts; }
    ITasksManager& Tasks() override { return tasks; }
};

class RunStartOfferTest : public testing_support::SceneFixture {
protected:
    RunStartOfferTest() {
        // The process id keeps test programs running side by side out of each other's folder, and
        // the removal clears what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("rw-offer-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        engine::Resources::SetSaveDir(dir_.string());
        RunStartOffer::SetHost(&host);
        // GameStats is shared by the whole process, so the flag is cleared here and again in the
        // destructor.
        GameStats::Instance().SetScoreBoosterActivated(false);
        engine::GameObject* root = Create("Offers");
        // The two buttons exist under the root before RunStartOffer is added, so the component
        // finds them when it starts.
        for (const char* n : {"Headstart", "ScoreBooster"})
            engine::Scene::Current()
                .CreateGameObject(n, &root->transform())
                ->AddComponent<engine::UIButton>();
        offer = root->AddComponent<RunStartOffer>();
        Step();
    }
    ~RunStartOfferTest() override {
        // The offer keeps a static pointer to `host`, which is a member of this fixture and is
        // about to be destroyed.
        RunStartOffer::SetHost(nullptr);
        GameStats::Instance().SetScoreBoosterActivated(false);
        fs::remove_all(dir_);
    }
    PlayerInfo& Profile() { return PlayerInfo::Instance(); }
    FakeHost host;
    RunStartOffer* offer = nullptr;

private:
    fs::path dir_;
};

TEST_F(RunStartOfferTest, OnlyWhatIsInStockIsOfferedAndATapUsesOne) {
    // Two in stock, so the 1 left after the tap shows that exactly one was used.
    Profile().IncreaseUpgradeAmount(PropType::scorebooster, 2);
    host.ready = true;
    Step();
    EXPECT_TRUE(offer->IsShowing(PropType::scorebooster));
    EXPECT_FALSE(offer->IsShowing(PropType::headstart2000)) << "no headstart in stock";
    offer->Use(PropType::scorebooster);
    EXPECT_TRUE(GameStats::Instance().scoreBoosterActivated());
    EXPECT_EQ(Profile().GetUpgradeAmount(PropType::scorebooster), 1);
    EXPECT_EQ(host.tasks.Count(TaskTarget::ScoreBooster), 1);
    EXPECT_FALSE(offer->IsShowing(PropType::scorebooster));
}

TEST_F(RunStartOfferTest, TheBoosterTapAfterFiveSecondsDoesNothing) {
    Profile().IncreaseUpgradeAmount(PropType::scorebooster, 1);
    Profile().IncreaseUpgradeAmount(PropType::headstart2000, 1);
    host.ready = true;
    Step();
    // 4.9 s and then 0.2 s more bracket the five-second limit from both sides.
    StepSeconds(4.9);
    EXPECT_TRUE(offer->IsShowing(PropType::scorebooster));
    StepSeconds(0.2);
    EXPECT_FALSE(offer->IsShowing(PropType::scorebooster));
    // Use() is called directly although the buttons are gone, as a late tap would. It must leave
    // the stock, the booster flag, the headstart count and the tasks as they were.
    offer->Use(PropType::scorebooster);
    offer->Use(PropType::headstart2000);
    EXPECT_FALSE(GameStats::Instance().scoreBoosterActivated());
    EXPECT_EQ(Profile().GetUpgradeAmount(PropType::scorebooster), 1);
    EXPECT_EQ(host.headstarts, 0);
    EXPECT_TRUE(host.tasks.reports.empty());
}

TEST_F(RunStartOfferTest, AHeadstartFliesAndTheOfferGoesWhenTheFlightOrTheRunEnds) {
    Profile().IncreaseUpgradeAmount(PropType::scorebooster, 1);
    Profile().IncreaseUpgradeAmount(PropType::headstart2000, 1);
    host.ready = true;
    Step();
    offer->Use(PropType::headstart2000);
    EXPECT_EQ(host.headstarts, 1);
    EXPECT_EQ(host.tasks.Count(TaskTarget::Headstart), 1);
    EXPECT_EQ(Profile().GetUpgradeAmount(PropType::headstart2000), 0);
    // The offer goes when a flight ends, not merely when there is none: it was showing before
    // take-off as well. One step with the flag on is needed for the change to be noticed.
    host.flying = true;
    Step();
    EXPECT_TRUE(offer->IsShowing(PropType::scorebooster)) << "still there while flying";
    host.flying = false;
    Step();
    EXPECT_FALSE(offer->IsShowing(PropType::scorebooster)) << "gone when the flight ends";

    // The booster was never tapped, so its one item is still in stock and can be offered again.
    host.ready = true; // the next run
    Step();
    EXPECT_TRUE(offer->IsShowing(PropType::scorebooster));
    host.inGame = false;
    Step();
    EXPECT_FALSE(offer->IsShowing(PropType::scorebooster));
}

} // namespace
} // namespace game
