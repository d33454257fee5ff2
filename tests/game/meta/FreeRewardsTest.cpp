/*
 * Plays ads on a desktop host in place of a phone and checks what the shops and free rewards make
 * of them. A test installs a host, asks KrellSdk for a video, interstitial or banner, and steps
 * frames until the host answers. Answers come back as ad events, kept by the fixture's recorder,
 * and as outcomes in the list behind sdk.ads(). Cool-downs read a wall clock the tests move by
 * hand, while videos end by stepped frames, so the two advance separately. SDK, reward manager,
 * player and preferences are shared singletons, so tests measure changes or reset the state they
 * touch.
 */
#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "engine/ui/UICanvas.h"
#include "game/meta/DesktopAdHost.h"
#include "game/meta/FreeRewardManager.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RestorePurchaseHelper.h"
#include "game/meta/ShopInterstitials.h"
#include "game/meta/UIScreenController.h"
#include "support/SceneFixture.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace game {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class AdsFixture : public testing_support::SceneFixture {
protected:
    // The process id in the path keeps test binaries running side by side out of each other's
    // saves. The directory is emptied first because ids are reused and an old run may have left
    // files there.
    AdsFixture() {
        dir_ = fs::temp_directory_path() / ("rw-ads-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        saveBefore_ = engine::Resources::SaveDir();
        engine::Resources::SetSaveDir(dir_.string());
        // The source reads the member on each call, so a plain "now += 1s" in a test moves the
        // clock for the code under test.
        engine::WallClock::SetSource([this] { return now; });
        events = std::make_unique<testing_support::EventRecorder<AdEventType, int, const std::string&>>(
            KrellSdkListener::OnAdEvent());
    }
    ~AdsFixture() override {
        // The old save directory goes back in place before this one is deleted, so nothing later
        // is pointed at a removed path.
        engine::Resources::SetSaveDir(saveBefore_);
        fs::remove_all(dir_);
    }
    // Drops the id and text of each recorded event, for tests that compare only the order of
    // types.
    std::vector<AdEventType> Types() const {
        std::vector<AdEventType> t;
        for (const auto& c : events->calls)
            t.push_back(std::get<0>(c));
        return t;
    }
    // A fixed start makes the countdown texts the same on each run.
    engine::WallClock::TimePoint now = engine::WallClock::TimePoint{} + 1700000000s;
    std::unique_ptr<testing_support::EventRecorder<AdEventType, int, const std::string&>> events;

private:
    fs::path dir_;
    std::string saveBefore_;
};

// ---- The desktop host ----

TEST_F(AdsFixture, AWatchedVideoEndsOnTheUnscaledClockAndIsWrittenDown) {
    DesktopAdHost* host = DesktopAdHost::Install(AdsMode::fill);
    KrellSdk& sdk = KrellSdk::Instance();
    EXPECT_FALSE(sdk.HasRewardAd()); // asked to load; the answer comes with a frame
    Step();
    EXPECT_TRUE(sdk.HasRewardAd());
    engine::Time::SetTimeScale(0.0f); // the run is held under the video: the video is not
    sdk.ShowRewardAd(2);
    EXPECT_TRUE(host->isShowingRewarded());
    // Half a second short of the end, then one second more: the two steps bracket the end without
    // depending on the exact frame it falls on.
    StepSeconds(host->rewardedSeconds - 0.5);
    EXPECT_TRUE(host->isShowingRewarded());
    StepSeconds(1.0);
    EXPECT_FALSE(host->isShowingRewarded());
    EXPECT_EQ(Types(),
              (std::vector<AdEventType>{AdEventType::AdLoaded, AdEventType::RewardAdLoaded,
                                        AdEventType::RewardAdOpen, AdEventType::RewardAdShowFinished}));
    // The number given to ShowRewardAd comes back with the finishing event, which is how a caller
    // matches an answer to its request.
    EXPECT_EQ(std::get<1>(events->calls.back()), 2);
    sdk.RewardGranted(2, "revive");
    // The reward's name is filled into the record the video already has, so there is still one
    // entry.
    ASSERT_EQ(sdk.ads().size(), 1u);
    EXPECT_EQ(sdk.ads()[0].outcome, AdOutcome::watched);
    EXPECT_EQ(sdk.ads()[0].reward, "revive");
}

TEST_F(AdsFixture, ClosingEarlyEarnsNothingAndInterstitialsCloseThemselves) {
    DesktopAdHost* host = DesktopAdHost::Install(AdsMode::fill);
    KrellSdk& sdk = KrellSdk::Instance();
    Step();
    sdk.ShowRewardAd(3);
    // Ten frames leave the video running, so Close ends it early and the record says closedEarly
    // instead of watched.
    Step(10);
    host->Close();
    sdk.RewardGranted(3, "coins"); // a reward for a video nobody watched lands nowhere
    EXPECT_EQ(Types().back(), AdEventType::RewardAdClosed);
    sdk.ShowAd("");
    EXPECT_TRUE(host->isShowingInterstitial());
    StepSeconds(host->interstitialSeconds + 0.1);
    EXPECT_FALSE(host->isShowingInterstitial());
    EXPECT_EQ(Types().back(), AdEventType::AdClosed);
    // Records stand in the order the ads were shown: the video first, then the interstitial.
    ASSERT_EQ(sdk.ads().size(), 2u);
    EXPECT_EQ(sdk.ads()[0].outcome, AdOutcome::closedEarly);
    EXPECT_EQ(sdk.ads()[0].reward, "");
    EXPECT_EQ(sdk.ads()[1].outcome, AdOutcome::shown);
}

TEST_F(AdsFixture, NoFillNoNetworkAndNoSdk) {
    struct Case {
        AdsMode mode;
        bool network;
        bool joNullLogged;
    };
    // nofill has a network but no ads, offline has neither, and none has a network but no host to
    // call, which is why only that case logs the null message.
    for (const Case c : {Case{AdsMode::nofill, true, false}, Case{AdsMode::offline, false, false},
                         Case{AdsMode::none, true, true}}) {
        // The singletons would carry ads and log lines from one case to the next, and the count of
        // one record below would fail. The clock source is set again after the reset.
        testing_support::ResetWorld();
        log.Clear();
        engine::WallClock::SetSource([this] { return now; });
        DesktopAdHost::Install(c.mode);
        KrellSdk& sdk = KrellSdk::Instance();
        // With fill a single frame is enough for a video to load, so three frames show that a
        // missing one is refused and not merely late.
        Step(3);
        EXPECT_FALSE(sdk.HasRewardAd());
        sdk.ShowRewardAd(1);
        sdk.ShowBanner();
        EXPECT_EQ(sdk.HasNetwork(), c.network);
        // Only the video request leaves a record; the banner that could not be shown adds none and
        // reserves no space.
        ASSERT_EQ(sdk.ads().size(), 1u);
        EXPECT_EQ(sdk.ads()[0].outcome, AdOutcome::noFill);
        EXPECT_FLOAT_EQ(engine::UICanvas::reservedBottom(), 0.0f);
        EXPECT_EQ(log.Contains("jo is  null!"), c.joNullLogged) << engine::EnumName(c.mode);
    }
}

TEST_F(AdsFixture, TheBannerKeepsTheBottomFree) {
    DesktopAdHost* host = DesktopAdHost::Install(AdsMode::fill);
    KrellSdk::Instance().ShowBanner();
    // No frame is stepped here: the banner and its reserved strip change within the call itself.
    EXPECT_TRUE(host->isShowingBanner());
    EXPECT_FLOAT_EQ(engine::UICanvas::reservedBottom(), DesktopAdHost::kBannerHeight);
    KrellSdk::Instance().CloseBanner();
    EXPECT_FLOAT_EQ(engine::UICanvas::reservedBottom(), 0.0f);
}

TEST_F(AdsFixture, RateOpensTheStorePageOfThisApplicationFromTheSettings) {
    const std::string id = engine::Settings::GetString("appId");
    // With an empty id the address checks below would still match on the prefix alone and prove
    // nothing.
    ASSERT_FALSE(id.empty());
    DesktopAdHost* host = DesktopAdHost::Install(AdsMode::fill);
    KrellSdk& sdk = KrellSdk::Instance();
    EXPECT_EQ(sdk.Rate(), std::string(KrellSdk::kDefaultStoreUrl) + id);
    EXPECT_EQ(host->calls().back(), "OpenUrl");
    ASSERT_FALSE(sdk.ads().empty());
    EXPECT_EQ(sdk.ads().back().kind, AdKind::storePage);
    EXPECT_EQ(sdk.ads().back().tag, std::string(KrellSdk::kDefaultStoreUrl) + id);
    EXPECT_EQ(sdk.ads().back().outcome, AdOutcome::shown);

    // The prefix is the operator's, as every setting.
    ::setenv("RAILWILD_STORE_URL", "https://store.example/app/", 1);
    // The setting is read at each call, so the same SDK object follows the change without a new
    // host.
    EXPECT_EQ(sdk.Rate(), "https://store.example/app/" + id);
    ::unsetenv("RAILWILD_STORE_URL");

    // No host: logged and written down as not opened.
    sdk.JO = nullptr;
    sdk.Rate();
    EXPECT_TRUE(log.Has("jo is  null!"));
    EXPECT_EQ(sdk.ads().back().outcome, AdOutcome::noFill);
}

TEST_F(AdsFixture, TheShopsShowAnInterstitialOnTheFirstLeavingThenEveryFourthOrFifth) {
    // Counts interstitial requests and accepts every call by name, so the test sees just when the
    // shops ask for one.
    struct Host final : IHostActivity {
        int interstitials = 0;
        bool OpenUrl(const std::string&) override { return false; }
        bool CallMethod(const std::string& name) override {
            interstitials += name == "ShowInterAD";
            return true;
        }
    } host;
    KrellSdk::Instance().JO = &host;
    ShopInterstitials& shops = ShopInterstitials::Instance();
    shops.ScreenHidden(true); // the character screen, first time
    EXPECT_EQ(host.interstitials, 1);
    // Several rounds, because the threshold is read anew in each and may be 4 or 5.
    for (int round = 0; round < 3; ++round) {
        const int threshold = shops.threshold();
        ASSERT_TRUE(threshold == 4 || threshold == 5) << threshold;
        const int before = host.interstitials;
        // The first round counts the first leaving too.
        const int hides = threshold - shops.CloseTimes;
        // Counting from 1 leaves out the last hide, which is made on its own below so the step
        // from silent to shown is visible.
        for (int i = 1; i < hides; ++i)
            shops.ScreenHidden(false);
        EXPECT_EQ(host.interstitials, before);
        shops.ScreenHidden(false);
        EXPECT_EQ(host.interstitials, before + 1);
        EXPECT_EQ(shops.CloseTimes, 0);
    }
    // The host lives on this test's stack, so the SDK must let go of it before the test returns.
    KrellSdk::Instance().JO = nullptr;
}

// ---- Free rewards ----

TEST_F(AdsFixture, TwoQuickFreeKeysClicksAskForOneVideo) {
    DesktopAdHost* host = DesktopAdHost::Install(AdsMode::fill);
    auto* helper = Create("FreeKeysBtn")->AddComponent<RestorePurchaseHelper>();
    now += 1s; // with nothing stored the button is free from the moment it was made
    helper->OnClick();
    // The first click already started the cool-down, before any frame ran or the video ended, so
    // this one is refused.
    helper->OnClick();
    now += 1s;
    EXPECT_EQ(std::count(host->calls().begin(), host->calls().end(), "ShowRewardAD"), 1);
    // The cool-down is 180 seconds; one has passed since the click, so 179 are left, shown as
    // 02:59.
    EXPECT_EQ(helper->DelayText(), "CD 02:59");
    // The cool-down outlives the button: a new one reads it back.
    auto* again = Create("FreeKeysBtn2")->AddComponent<RestorePurchaseHelper>();
    EXPECT_EQ(again->DelayText(), "CD 02:59");
    // 1 + 178 = 179 seconds since the click leave one; the next second shows 00:00, and only the
    // one after that clears the text.
    now += 178s;
    EXPECT_EQ(helper->DelayText(), "CD 00:01");
    now += 1s;
    EXPECT_EQ(helper->DelayText(), "CD 00:00") << "at the end itself it still cools";
    now += 1s;
    EXPECT_EQ(helper->DelayText(), "");
}

TEST_F(AdsFixture, AGiftAtExactlyTheCooldownEndIsStillCooling) {
    FreeCooldown gift("NextFreeTimeStr");
    EXPECT_TRUE(gift.IsCooling()); // a first start: the key is absent, so "now", and now is not after now
    gift.Start();
    // The gift is free only when the clock is strictly after the stored end: at 180 seconds it
    // still cools, at 181 it does not.
    now += std::chrono::seconds(FreeCooldown::kSeconds);
    EXPECT_TRUE(gift.IsCooling());
    now += 1s;
    EXPECT_FALSE(gift.IsCooling());
    EXPECT_TRUE(engine::Preferences::HasKey("NextFreeTimeStr"));
}

// Adds input and a screen controller to the ads fixture, so popups can be queued, shown and
// clicked by stepping frames.
class FreeRewardPopupTest : public AdsFixture {
protected:
    FreeRewardPopupTest() {
        engine::Input::Install();
        controller = Create("UIRoot")->AddComponent<UIScreenController>();
        // Switched off before the first Step, so that the controller comes up without the menu.
        controller->LoadMenuOnStart = false;
        Step();
    }
    // Gives null when the popup is not in the cache or is of another type, so callers check it
    // before use if that is in question.
    GetFreeRewardPopup* Popup() {
        return dynamic_cast<GetFreeRewardPopup*>(controller->GetScreenFromCache(FreeRewardManager::kPopup));
    }
    UIScreenController* controller = nullptr;
};

TEST_F(FreeRewardPopupTest, GetBeforeTheShowDoesNothing) {
    // Loading creates the popup without showing a reward in it, so a click on Get has nothing to
    // pay.
    auto* popup = dynamic_cast<GetFreeRewardPopup*>(controller->LoadScreen(FreeRewardManager::kPopup));
    ASSERT_NE(popup, nullptr);
    const int coins = PlayerInfo::Instance().amountOfCoins();
    popup->GetOnClick();
    EXPECT_EQ(PlayerInfo::Instance().amountOfCoins(), coins);
}

TEST_F(FreeRewardPopupTest, EachTypePaysWhatItShows) {
    struct Case {
        FreeRewardType type;
        std::string text;
        int coins, keys;
        bool closeBtn;
    };
    FreeRewardManager::Instance().runCoins = [] { return 37; };
    for (const Case& c : {Case{FreeRewardType::viewcoins, " 200 Coins Reward", 200, 0, false},
                          Case{FreeRewardType::viewkeys, "2 Gems Reward", 0, 2, false},
                          Case{FreeRewardType::keys, "1 Gem Reward", 0, 1, true},
                          // The run's coins in the text, but the popup itself pays nothing.
                          Case{FreeRewardType::doublecoins, "37 Coins Reward", 0, 0, false}}) {
        PlayerInfo& p = PlayerInfo::Instance();
        // The player is shared by all cases, so each one compares against the balance it started
        // with.
        const int coins = p.amountOfCoins(), keys = p.amountOfKeys();
        int callbacks = 0;
        FreeRewardManager::Instance().SetFreeRewardType(c.type, [&callbacks] { ++callbacks; });
        // The popup fills its label and marks the reward as showing only with a frame after the
        // type is set.
        Step();
        GetFreeRewardPopup* popup = Popup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isRewardShowing);
        EXPECT_EQ(popup->FreeMessageLabel->shownText(), c.text);
        EXPECT_EQ(popup->closeBtn->gameObject()->activeSelf(), c.closeBtn);
        popup->GetOnClick();
        popup->GetOnClick(); // a second tap on the closing popup pays nothing more
        EXPECT_EQ(p.amountOfCoins() - coins, c.coins) << engine::EnumName(c.type);
        EXPECT_EQ(p.amountOfKeys() - keys, c.keys) << engine::EnumName(c.type);
        EXPECT_EQ(callbacks, 1);
        Step();
        // The queue has to be empty before the next case, or its popup would wait behind this one.
        EXPECT_TRUE(controller->IsPopupQueueEmpty());
    }
}

TEST_F(FreeRewardPopupTest, AStartGameRewardIsTakenWithTheKeysAndStartsTheRunEitherWay) {
    PlayerInfo& p = PlayerInfo::Instance();
    const int before = p.GetUpgradeAmount(PropType::headstart2000);
    int starts = 0;
    FreeRewardManager::Instance().SetFreeRewardType(FreeRewardType::headstart2000, [&starts] { ++starts; });
    // Cleared by hand because the flag is static; otherwise a value left by another test could
    // satisfy the check below.
    UIScreenController::isGetBtnPressed = false;
    Step();
    EXPECT_EQ(starts, 0);
    // Space held for one frame acts as a click on Get. It is released afterwards so later steps do
    // not take the next popup as well.
    engine::Input::InjectKey(engine::KeyCode::Space, true);
    Step();
    engine::Input::InjectKey(engine::KeyCode::Space, false);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(UIScreenController::isGetBtnPressed);
    EXPECT_EQ(p.GetUpgradeAmount(PropType::headstart2000), before + 1);

    // Offline the run still starts, without the bonus; closed, it starts too.
    KrellSdk::Instance().networkReachable = false;
    FreeRewardManager::Instance().SetFreeRewardType(FreeRewardType::scorebooster, [&starts] { ++starts; });
    Step();
    // The callback runs even though no bonus can be given, so the count rises to 2 while the
    // booster amount stays at 0.
    Popup()->GetOnClick();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(p.GetUpgradeAmount(PropType::scorebooster), 0);
    FreeRewardManager::Instance().SetFreeRewardType(FreeRewardType::scorebooster, [&starts] { ++starts; });
    Step();
    Popup()->CloseOnClick();
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(p.GetUpgradeAmount(PropType::scorebooster), 0);
}

} // namespace
} // namespace game
