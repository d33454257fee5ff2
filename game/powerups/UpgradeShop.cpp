/*
 * Builds the upgrade shop's rows from the upgrade table and keeps them in step with the profile.
 * Init creates the widgets and stores pointers to them in rows_; Refresh only changes texts,
 * colours and button states, reading the profile afresh. A press on a row's button goes to Buy,
 * which leaves the purchase to the controller's upgrade owner, acts on the result and refreshes
 * the rows. Display prices are worked out here, separately from the price charged.
 */
#include "game/powerups/UpgradeShop.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/Scene.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RewardManager.h"
#include "game/meta/ShopInterstitials.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/Upgrades.h"

#include <algorithm>
#include <cctype>

namespace game {
namespace {

// The cast in the test matters where char is signed: a UTF-8 byte would be negative there and pass
// as ASCII.
std::string Upper(std::string s) {
    // The names are ASCII; leave any other byte (a UTF-8 sequence) alone.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Adds a child object carrying one component and returns that component; callers keep the plain
// pointer and never delete it.
template <class T> T* Make(const char* name, engine::Transform& parent) {
    return engine::Scene::Current().CreateGameObject(name, &parent)->AddComponent<T>();
}

engine::Color StyleColor(const char* name, const engine::Color& fallback) {
    return engine::UIStyle::PaletteColor(name, fallback);
}

} // namespace

// Follows the same tier rule as UpgradePurchase::UpgradePrice, with the tier passed in. Change
// both together, or a row shows a price other than the one charged.
int UpgradeShop::ShownPrice(PropType kind, int currentTier) {
    const Upgrade* u = Upgrades::Find(kind);
    if (!u) return -1;
    return u->getPrice(u->numberOfTiers > 0 ? currentTier + 1 : 1);
}

// Tiers count from 0, so with six tiers the row is maxed at tier 5. Single-use goods and kinds
// without a table row are never maxed.
bool UpgradeShop::IsMaxed(PropType kind, int currentTier) {
    const Upgrade* u = Upgrades::Find(kind);
    return u && u->numberOfTiers > 0 && currentTier >= u->numberOfTiers - 1;
}

void UpgradeShop::AddHeader(engine::Transform& list, const char* title, const char* description) {
    auto* box = Make<engine::UIWidget>("Header", list);
    box->size = {0.0f, 70.0f};
    box->anchorMin = {0.0f, 1.0f};
    box->anchorMax = {1.0f, 1.0f};
    auto* t = Make<engine::UILabel>("Title", box->transform());
    t->anchorMin = {0.0f, 0.5f};
    t->anchorMax = {1.0f, 1.0f};
    t->size = {-16.0f, 0.0f};
    t->textSize = 28.0f;
    t->color = StyleColor("accent", engine::Colors::yellow);
    t->SetKey(title);
    auto* d = Make<engine::UILabel>("Description", box->transform());
    d->anchorMin = {0.0f, 0.0f};
    d->anchorMax = {1.0f, 0.5f};
    d->size = {-16.0f, 0.0f};
    d->textSize = 20.0f;
    d->color = StyleColor("textDim", engine::Colors::white);
    d->SetKey(description);
}

// The table's numberOfTiers, not the section the kind is listed in, decides whether the row gets
// tier markers or a helper label.
void UpgradeShop::AddRow(engine::Transform& list, PropType kind) {
    const Upgrade* u = Upgrades::Find(kind);
    if (!u) return; // a kind the table leaves out is not sold
    Row row;
    row.kind = kind;
    auto* bg = Make<engine::UIPanel>("Row", list);
    bg->size = {0.0f, 92.0f};
    bg->anchorMin = {0.0f, 1.0f};
    bg->anchorMax = {1.0f, 1.0f};
    bg->radius = 14.0f;
    bg->color = StyleColor("panelLight", engine::Color(1, 1, 1, 0.12f));
    // Replaces the shared name "Row", so the rows can be told apart by kind.
    bg->gameObject()->name = std::string(engine::EnumName(kind));
    auto* icon = Make<engine::UISprite>("Icon", bg->transform());
    icon->SetAnchor({0.0f, 0.5f});
    icon->pivot = {0.0f, 0.5f};
    icon->position = {10.0f, 0.0f};
    icon->size = {64.0f, 64.0f};
    icon->sprite = u->iconName;
    row.name = Make<engine::UILabel>("Name", bg->transform());
    row.name->SetAnchor({0.0f, 1.0f});
    row.name->pivot = {0.0f, 1.0f};
    row.name->position = {86.0f, -10.0f};
    row.name->size = {230.0f, 34.0f};
    row.name->align = engine::TextAlign::Left;
    row.name->textSize = 24.0f;
    row.name->SetText(Upper(engine::Strings::Get(u->name)));
    if (u->numberOfTiers > 0) {
        // One marker per tier above the first: filled up to the tier reached.
        for (int i = 1; i < u->numberOfTiers; ++i) {
            // Markers are 28 wide and start 34 apart, leaving a gap of 6: the first sits at x 86,
            // the second at 120. Six tiers give five markers.
            auto* m = Make<engine::UIPanel>("Tier", bg->transform());
            m->SetAnchor({0.0f, 0.0f});
            m->pivot = {0.0f, 0.0f};
            m->position = {86.0f + static_cast<float>(i - 1) * 34.0f, 14.0f};
            m->size = {28.0f, 22.0f};
            m->radius = 6.0f;
            row.tiers.push_back(m);
        }
    } else {
        // Made only for goods without tiers; on a tiered row `helper` stays null, which Refresh
        // tests.
        row.helper = Make<engine::UILabel>("Helper", bg->transform());
        row.helper->SetAnchor({0.0f, 0.0f});
        row.helper->pivot = {0.0f, 0.0f};
        row.helper->position = {86.0f, 10.0f};
        row.helper->size = {230.0f, 30.0f};
        row.helper->align = engine::TextAlign::Left;
        row.helper->textSize = 19.0f;
        row.helper->color = StyleColor("textDim", engine::Colors::white);
    }
    row.buy = Make<engine::UIButton>("Buy", bg->transform());
    row.buy->SetAnchor({1.0f, 0.5f});
    row.buy->pivot = {1.0f, 0.5f};
    row.buy->position = {-10.0f, 0.0f};
    row.buy->size = {140.0f, 56.0f};
    row.buy->icon = "icon_coin";
    row.buy->textSize = 22.0f;
    row.buy->color = StyleColor("primary", engine::Color(0.16f, 0.63f, 0.35f, 1.0f));
    // Captures the kind rather than the row: `row` is a local copied into rows_, whose elements
    // may move as the vector grows.
    row.buy->onClick.Add([this, kind] { Buy(kind); });
    rows_.push_back(row);
}

// Meant to run once, as rows_ is not cleared and a second call would append the rows again.
// Without "Panel/List" no rows exist and Refresh updates only the coin box.
void UpgradeShop::Init() {
    engine::Transform* list = transform().Find("Panel/List");
    if (!list) return;
    AddHeader(*list, "UPGRADES_TITLE", "UPGRADES_DESCRIPTION");
    for (PropType k : kPermanent)
        AddRow(*list, k);
    AddHeader(*list, "UPGRADE_SCREEN_SINGLE_USE", "PROP_DESCRIPTION");
    for (PropType k : kSingleUse)
        AddRow(*list, k);
}

void UpgradeShop::Hide() {
    UIBaseScreen::Hide();
    ShopInterstitials::Instance().ScreenHidden(false);
}

// Refreshes on every showing, because coins, tiers and stock may have changed while the screen was
// away.
void UpgradeShop::Show() {
    UIBaseScreen::Show();
    Refresh();
}

void UpgradeShop::Refresh() {
    const PlayerInfo& p = PlayerInfo::Instance();
    if (engine::Transform* t = transform().Find("Panel/Top/CoinBox/Value"))
        if (auto* l = t->gameObject()->GetComponent<engine::UILabel>())
            l->SetText(std::to_string(p.amountOfCoins()));
    for (Row& r : rows_) {
        // For single-use goods the tier has no effect: ShownPrice and IsMaxed both ignore it when
        // numberOfTiers is 0.
        const int tier = p.GetCurrentTier(r.kind);
        const bool maxed = IsMaxed(r.kind, tier);
        const int price = ShownPrice(r.kind, tier);
        // Marker 0 stands for tier 1, so at tier 2 markers 0 and 1 are filled and at tier 0 none
        // is.
        for (size_t i = 0; i < r.tiers.size(); ++i)
            r.tiers[i]->color = static_cast<int>(i) < tier
                                    ? StyleColor("good", engine::Color(0.24f, 0.7f, 0.44f, 1.0f))
                                    : StyleColor("muted", engine::Color(0.37f, 0.42f, 0.47f, 1.0f));
        // A mystery box shows a fixed text instead of a count, as buying one adds nothing to the
        // stock.
        if (r.helper)
            r.helper->SetText(r.kind == PropType::chest
                                  ? engine::Strings::Get("UPGRADES_HELPER_MYSTERY_BOX")
                                  : engine::Strings::Get("UPGRADES_HELPER_YOU_HAVE") + " " +
                                        std::to_string(p.GetUpgradeAmount(r.kind)));
        // At the last tier the button goes: there is nothing more to buy.
        r.buy->gameObject()->SetActive(!maxed && price >= 0);
        // May write "-1" for a kind without a price; the button has just been hidden in that case.
        r.buy->SetText(std::to_string(price));
        // Without the upgrade table's owner wired nothing can be bought: the prices show, the buttons rest.
        r.buy->interactable = controller() && controller()->Upgrades().UpgradePrice(r.kind) >= 0;
    }
}

void UpgradeShop::Buy(PropType kind) {
    UIScreenController* c = controller();
    if (!c) return;
    PlayerInfo& p = PlayerInfo::Instance();
    // Taken before the purchase, which may raise the tier. It serves only to work out the
    // shortfall below; the amount charged comes from the upgrade owner.
    const int price = ShownPrice(kind, p.GetCurrentTier(kind));
    switch (c->Upgrades().PurchaseUpgrade(kind)) {
    case PurchaseResult::Success:
        // PurchaseUpgrade only takes the coins for a chest, so handing it over is done here.
        if (kind == PropType::chest) {
            // Bought to be opened: queued like a chest from the track and celebrated now.
            RewardManager::AddRewardToUnlock(CelebrationRewardOrigin::Chest);
            c->QueueChest();
        }
        // PurchaseUpgrade leaves saving to its caller. Saving comes after the chest steps, so one
        // save also covers what they change in the profile.
        p.SaveIfDirty();
        break;
    case PurchaseResult::NotEnoughCurrency:
        // At a price of 500 with 320 coins the prompt asks for 180. The floor of 1 keeps the
        // amount positive even if the owner works from another profile than the one read here.
        c->ShowNotEnoughCurrency(false, std::max(price - p.amountOfCoins(), 1));
        break;
    case PurchaseResult::NotForSale:
        break;
    }
    // Runs after a refused purchase too, so the rows match the profile whatever the result.
    Refresh();
}

namespace {
// The lambda runs during static initialisation and registers the screen under its name; the
// constant exists only to trigger that call.
const bool kUpgradeShopRegistered = [] {
    engine::ComponentRegistry::Declare<UpgradeShop>("UpgradeShop");
    return true;
}();
} // namespace

} // namespace game
