// The shops over the shipped screens and tables, a scratch save folder and recording stand-ins
// for the missions, the model presenter and the upgrade purchases.
#include "game/meta/ShopScreens.h"

#include "engine/assets/Resources.h"
#include "engine/platform/Input.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/Chest.h"
#include "game/powerups/ChestRoll.h"
#include "game/powerups/UpgradeShop.h"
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

// Keeps every request in order, so the last entry is the model in view at that moment.
class RecordingModels final : public IModelPresenter {
public:
    void ShowCharacter(CharacterType c, int theme) override { shown.emplace_back(c, theme); }
    void DeactivateModels() override { ++deactivated; }
    std::vector<std::pair<CharacterType, int>> shown;
    int deactivated = 0;
};

/// Sells everything at the table's price, as the upgrade owner will.
class TableUpgrades final : public IUpgradePurchase {
public:
    explicit TableUpgrades(PlayerInfo& p) : p_(p) {}
    // The price follows the current tier, so it is worked out afresh for each purchase.
    int UpgradePrice(PropType kind) const override {
        return UpgradeShop::ShownPrice(kind, p_.GetCurrentTier(kind));
    }
    PurchaseResult PurchaseUpgrade(PropType kind) override {
        const int price = UpgradePrice(kind);
        // Checked before anything is recorded or paid, so a refused purchase leaves no trace.
        if (p_.amountOfCoins() < price) return PurchaseResult::NotEnoughCurrency;
        bought.push_back(kind);
        p_.SetAmountOfCoins(p_.amountOfCoins() - price);
        // There are three outcomes: a kind with tiers goes up one tier, a chest adds nothing to
        // the stock because the shop opens it at once, and anything else adds one item. The kind
        // must be in the loaded upgrade table, since the result of Find() is used directly.
        if (Upgrades::Find(kind)->numberOfTiers > 0)
            p_.IncreasePowerupTier(kind);
        else if (kind != PropType::chest)
            p_.IncreaseUpgradeAmount(kind, 1);
        return PurchaseResult::Success;
    }
    std::vector<PropType> bought;

private:
    PlayerInfo& p_;
};

class ShopScreensFixture : public testing_support::SceneFixture {
protected:
    ShopScreensFixture() {
        engine::Input::Install();
        Characters::LoadFile();
        CharacterThemes::LoadFile();
        Helmets::Load();
        HelmetThemes::Load();
        Upgrades::Load();
        Chest::LoadFile();
        GameTables::Install();
        // RewardManager keeps this pointer statically and `chestRoll` belongs to the fixture, so
        // the destructor has to reset it.
        RewardManager::SetChestRoller(&chestRoll);
        controller = Create("UIRoot")->AddComponent<UIScreenController>();
        // Tasks and models are set before the first step. `upgrades` is left unset on purpose, as
        // two tests check how the shops look without it.
        controller->tasks = &tasks;
        controller->models = &models;
        Step();
    }
    ~ShopScreensFixture() override {
        PlayerInfo::SetTables(nullptr);
        RewardManager::SetChestRoller(nullptr);
        Chest::Clear();
    }
    // Pushes the screen, gives it one step to start and returns it as its own type. `T` has to be
    // the class kept under that name, because the result is used as a reference at once.
    template <class T> T& Open(const char* name) {
        controller->PushScreen(name);
        Step();
        auto* s = dynamic_cast<T*>(controller->GetScreenFromCache(name));
        EXPECT_NE(s, nullptr);
        return *s;
    }
    PlayerInfo& Profile() { return PlayerInfo::Instance(); }
    /// Clicks "Next" until the screen shows `character`.
    void Browse(CharacterScreen& s, CharacterType character) {
        engine::UIButton* next = s.FindButton("Bottom/Next");
        // At most 20 clicks, so a character missing from the shop fails the check below instead of
        // looping forever.
        for (int i = 0; i < 20 && s.shownCharacter != character; ++i)
            next->Click();
        ASSERT_EQ(s.shownCharacter, character);
    }

    testing_support::RecordingTasks tasks;
    RecordingModels models;
    ChestRoll chestRoll;
    UIScreenController* controller = nullptr;

private:
    // Members are built before the constructor's body runs, so the scratch folder is in place when
    // the tables are loaded and the profile is first used.
    testing_support::ScratchGameData data_{
        "rw-shops", RAILWILD_TEST_DATA_DIR, {"Text", "Settings", "Prefabs", "UI", "Characters"}};
};

TEST_F(ShopScreensFixture, ARunnerBoughtWithExactlyItsPriceIsWornAndCelebrated) {
    CharacterScreen& s = Open<CharacterScreen>("CharacterScreen");
    Browse(s, CharacterType::bodan);
    EXPECT_EQ(models.shown.back(), std::make_pair(CharacterType::bodan, 0))
        << "the 3D runner shows the one in view";

    // One coin short of the 5000, which is the 1 the popup must name as missing. `keys` is false
    // because the price is in coins.
    Profile().SetAmountOfCoins(4999);
    s.actionButton->Click();
    EXPECT_EQ(controller->GetCurrentPopupName(), "NotEnoughCurencyPopup");
    auto* popup =
        dynamic_cast<NotEnoughCurencyPopup*>(controller->GetScreenFromCache("NotEnoughCurencyPopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->keys);
    EXPECT_EQ(popup->missing, 1);
    // The popup is closed first, so that the next one seen belongs to the purchase that succeeds.
    controller->CloseActivePopups();

    Profile().SetAmountOfCoins(5000);
    s.actionButton->Click();
    EXPECT_EQ(Profile().amountOfCoins(), 0);
    // Buying also selects the runner, with no second click; the button's "SELECTED" caption below
    // follows from that.
    EXPECT_EQ(Profile().currentCharacter(), static_cast<int>(CharacterType::bodan));
    EXPECT_EQ(tasks.Sum(TaskTarget::SpendCoin), 5000);
    // The celebration is a queued reward in the profile, and the popup on screen shows that it was
    // picked up.
    ASSERT_EQ(Profile().pendingRewards().size(), 1u);
    EXPECT_EQ(Profile().pendingRewards()[0].origin, CelebrationRewardOrigin::CharacterUnlock);
    EXPECT_EQ(controller->GetCurrentPopupName(), "CelebrationPopup");
    EXPECT_EQ(s.actionButton->caption(), "SELECTED");
    // On disk at once: the purchase survives a kill during the celebration.
    EXPECT_EQ(PlayerInfo().currentCharacter(), static_cast<int>(CharacterType::bodan));

    // The celebration lies on top of the shop, so it is closed before going back.
    controller->CloseActivePopups();
    controller->BackToPrevious();
    EXPECT_GE(models.deactivated, 1) << "leaving the shop puts the player's own runner back";
}

TEST_F(ShopScreensFixture, HelmetThemesAreBoughtForAnOwnedHelmetAndRidden) {
    HelmScreen& s = Open<HelmScreen>("HelmScreen");
    engine::UIButton* next = s.FindButton("Bottom/Next");
    for (int i = 0; i < 20 && s.shownHelmet != HelmType::springo; ++i)
        next->Click();
    ASSERT_EQ(s.shownHelmet, HelmType::springo);
    // The option button's index is the theme's index, with 0 for the plain helmet. Looking at a
    // theme works before the helmet is owned; only the action button is blocked.
    s.optionButtons[1]->Click();
    EXPECT_EQ(s.shownTheme, 1) << "the First theme comes first";
    EXPECT_FALSE(s.actionButton->interactable) << "no theme for a helmet not owned";

    // Covers the helmet and theme 1 exactly, so the 0 at the end shows that each was paid once.
    Profile().SetAmountOfCoins(7000);
    s.optionButtons[0]->Click();
    s.actionButton->Click();
    EXPECT_TRUE(Profile().IsHelmetUnlocked(HelmType::springo));
    // The first purchase opened its celebration, which has to go before the next choice is made.
    controller->CloseActivePopups();
    s.optionButtons[1]->Click();
    s.actionButton->Click();
    EXPECT_EQ(Profile().amountOfCoins(), 0);
    EXPECT_EQ(Profile().currentHelmet(), HelmType::springo);
    // Two purchases were made, but the previous helmet is still the normal one: buying a theme for
    // the helmet already worn must not record springo as its own predecessor.
    EXPECT_EQ(Profile().previousHelmet(), HelmType::normal);
    EXPECT_EQ(Profile().helmetUserData().ActiveTheme(HelmType::springo),
              HelmetThemes::GetThemeIdentifier(HelmType::springo, 1));
    // back() is the reward of the second purchase, and it names the ability that the theme brings.
    EXPECT_EQ(Profile().pendingRewards().back().helmPower, HelmAbility::Jumper);
    EXPECT_FALSE(s.buyOneButton->gameObject()->activeSelf())
        << "no single-use helmets without the upgrade owner";
}

TEST_F(ShopScreensFixture, UpgradeRowsShowTiersPricesAndTheMysteryBoxOpensAtOnce) {
    TableUpgrades upgrades(Profile());
    UpgradeShop& idle = Open<UpgradeShop>("UpgradesUI_shop");
    // The test picks rows by index up to 5, so the row count is checked first.
    ASSERT_EQ(idle.rows().size(), 7u);
    EXPECT_FALSE(idle.rows()[0].buy->interactable) << "nothing is sold without the upgrade owner";
    controller->BackToPrevious();

    // Set between the two visits, so the second opening finds an upgrade owner where the first
    // found none.
    controller->upgrades = &upgrades;
    UpgradeShop& s = Open<UpgradeShop>("UpgradesUI_shop");
    // This reference is used through all the clicks below, so a purchase has to refresh the rows
    // in place and not rebuild the list.
    const UpgradeShop::Row& flypack = s.rows()[0];
    ASSERT_EQ(flypack.kind, PropType::flypack);
    EXPECT_EQ(flypack.name->shownText(), "FLYPACK");
    EXPECT_TRUE(flypack.buy->interactable);
    const int tiers = Upgrades::Find(PropType::flypack)->numberOfTiers;
    Profile().SetAmountOfCoins(1'000'000);
    // Each click raises the tier by one from 0, so a kind with 7 tiers would need 6 clicks to
    // reach its last, number 6. The million coins keep the price from stopping it earlier.
    for (int i = 0; i < tiers - 1; ++i)
        flypack.buy->Click();
    EXPECT_EQ(Profile().GetCurrentTier(PropType::flypack), tiers - 1);
    EXPECT_FALSE(flypack.buy->gameObject()->activeSelf()) << "the last tier removes the button";

    const UpgradeShop::Row& box = s.rows()[4];
    ASSERT_EQ(box.kind, PropType::chest);
    box.buy->Click();
    // Just one reward is waiting: the tier upgrades before it queued none, and the box was rolled
    // as soon as it was paid for.
    ASSERT_EQ(Profile().pendingRewards().size(), 1u);
    EXPECT_EQ(Profile().pendingRewards()[0].origin, CelebrationRewardOrigin::Chest);
    EXPECT_EQ(controller->GetCurrentPopupName(), "CelebrationPopup");

    controller->CloseActivePopups();
    // An empty purse makes the upgrade owner answer NotEnoughCurrency, which the shop has to turn
    // into the popup.
    Profile().SetAmountOfCoins(0);
    s.rows()[5].buy->Click();
    EXPECT_EQ(controller->GetCurrentPopupName(), "NotEnoughCurencyPopup");
}

} // namespace
} // namespace game
