/*
 * Drives two browsing shops, for characters and helmets, and the popup for a price that cannot be
 * paid. Init binds the widgets and routes clicks to the virtual Step, PickOption and Act. Those
 * change the entry and theme in view, and Refresh then redraws the screen from that pair and the
 * player's profile. Browsing only moves the view: the profile changes when Act selects or buys, or
 * when the single-helmet button is pressed. Ownership and prices are asked of a PurchaseHandler
 * built on demand, while the controller supplies the 3D models, popups and upgrade purchases and
 * is checked for null before use.
 */
#include "game/meta/ShopScreens.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/ShopInterstitials.h"
#include "game/meta/UIScreenController.h"

#include <algorithm>

namespace game {
namespace {

// Fills the first "{0}" and the first "{1}" of a localized text; a tag the text lacks is skipped,
// and a tag whose argument was left out becomes empty. With "20" and "50", a text "{0} / {1}"
// becomes "20 / 50". Since "{0}" goes in first, a "{1}" inside arg0 could itself be replaced.
std::string ShopText(const std::string& key, const std::string& arg0 = {}, const std::string& arg1 = {}) {
    std::string t = engine::Strings::Get(key);
    auto put = [&t](const std::string& tag, const std::string& v) {
        if (const size_t at = t.find(tag); at != std::string::npos) t.replace(at, tag.size(), v);
    };
    put("{0}", arg0);
    put("{1}", arg1);
    return t;
}

// The float divisor matters: with integer division every channel below 255 would become 0.
engine::Color ToColor(const Color32& c) {
    return engine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// Returns null both when the path does not exist under the root and when the object there lacks
// the component. The layout may therefore leave widgets out, and callers have to test the result
// before using it.
template <class T> T* Find(engine::Transform& root, const char* path) {
    engine::Transform* t = root.Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

/// Each helmet's own colour when worn without a theme.
engine::Color PlainHelmetColor(HelmType h) {
    // Indexed by the numeric value of HelmType, so the order here must follow the enum's values. A
    // value past the end takes the first colour.
    static const uint32_t colors[] = {0xff7b29, 0xff7b29, 0xffb020, 0x8a5a3a, 0x9fdcff, 0x2f9ee8, 0xd8d8d8,
                                      0x3fbf6a, 0x7a3d2a, 0xe53935, 0xc9a25a, 0xb06ae0, 0xf2f2f2, 0x4aa3ff};
    const auto i = static_cast<size_t>(h);
    const uint32_t c = i < std::size(colors) ? colors[i] : colors[0];
    // Unpacks red, green and blue from the high to the low byte and scales them to 0..1; for
    // example 0x804020 would give about 0.50, 0.25 and 0.13. Alpha is always opaque.
    return engine::Color(((c >> 16) & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f, (c & 0xff) / 255.0f, 1.0f);
}

engine::Color Palette(const char* name, const engine::Color& fallback) {
    return engine::UIStyle::PaletteColor(name, fallback);
}

} // namespace

// ---- Shared ----

void ShopScreenBase::Init() {
    // The paths are relative to the screen's own transform. The handlers capture this, so the
    // screen must outlive any click its buttons can deliver.
    engine::Transform& root = transform();
    nameLabel = Find<engine::UILabel>(root, "Bottom/Name");
    statusLabel = Find<engine::UILabel>(root, "Bottom/Status");
    actionButton = Find<engine::UIButton>(root, "Bottom/Action");
    const char* options[] = {"Bottom/Options/Option0", "Bottom/Options/Option1", "Bottom/Options/Option2"};
    for (int i = 0; i < 3; ++i) {
        optionButtons[static_cast<size_t>(i)] = Find<engine::UIButton>(root, options[i]);
        // The lambda copies i, so each button keeps its own option number. PickOption is virtual,
        // which lets each shop decide what that number means.
        if (engine::UIButton* b = optionButtons[static_cast<size_t>(i)])
            b->onClick.Add([this, i] { PickOption(i); });
    }
    if (engine::UIButton* b = Find<engine::UIButton>(root, "Bottom/Prev"))
        b->onClick.Add([this] { Step(-1); });
    if (engine::UIButton* b = Find<engine::UIButton>(root, "Bottom/Next"))
        b->onClick.Add([this] { Step(1); });
    if (actionButton) actionButton->onClick.Add([this] { Act(); });
}

// Only the counters are refreshed here. The derived screens choose their entry before calling this
// and run their own Refresh after it.
void ShopScreenBase::Show() {
    UIBaseScreen::Show();
    RefreshCounters();
}

void ShopScreenBase::RefreshCounters() {
    const PlayerInfo& p = PlayerInfo::Instance();
    if (auto* l = Find<engine::UILabel>(transform(), "Top/CoinBox/Value"))
        l->SetText(std::to_string(p.amountOfCoins()));
    if (auto* l = Find<engine::UILabel>(transform(), "Top/KeyBox/Value"))
        l->SetText(std::to_string(p.amountOfKeys()));
}

void ShopScreenBase::SetAction(const std::string& text, const std::string& icon, bool enabled) {
    // The button is optional in the layout; without it the screen can still be browsed, but
    // nothing can be bought or selected through Act.
    if (!actionButton) return;
    actionButton->SetText(text);
    actionButton->icon = icon;
    actionButton->interactable = enabled;
}

PurchaseHandler ShopScreenBase::Purchases() const {
    // Without a controller the handler gets no task list, so purchases made through it are not
    // passed to the missions.
    return PurchaseHandler(&PlayerInfo::Instance(), controller() ? &controller()->Tasks() : nullptr);
}

void ShopScreenBase::NotEnough(const PurchaseHandler::Price& price) {
    const PlayerInfo& p = PlayerInfo::Instance();
    const int have = price.keys ? p.amountOfKeys() : p.amountOfCoins();
    // The shortfall is in the currency of the price: a price of 300 coins with 120 in hand reports
    // 180. The lower bound of 1 keeps the popup from naming zero or a negative amount if the
    // balance already covers the price.
    if (controller()) controller()->ShowNotEnoughCurrency(price.keys, std::max(price.amount - have, 1));
}

namespace {
/// The option row: shown buttons get a caption, the chosen one the primary colour.
void SetOption(engine::UIButton* b, bool shown, const std::string& caption, bool chosen) {
    if (!b) return;
    b->gameObject()->SetActive(shown);
    b->SetText(caption);
    b->color = chosen ? Palette("primary", engine::Color(0.16f, 0.63f, 0.35f, 1.0f))
                      : Palette("secondary", engine::Color(0.18f, 0.47f, 0.77f, 1.0f));
}

std::string PriceCaption(const PurchaseHandler::Price& price) {
    return ShopText(price.keys ? "SHOP_BUY_KEYS" : "SHOP_BUY_COINS", std::to_string(price.amount));
}
} // namespace

// ---- Characters ----

std::vector<CharacterType> CharacterScreen::GetCharacterList() {
    std::vector<CharacterType> list;
    for (CharacterType c : Characters::characterOrder())
        if (c != CharacterType::none && Characters::Find(c)) list.push_back(c);
    return list;
}

void CharacterScreen::SelectCharacter(CharacterType character, int themeIndex) {
    PlayerInfo& p = PlayerInfo::Instance();
    // The character and its outfit are stored separately: the outfit is remembered per character,
    // so both have to be written before the save for the choice to be complete.
    p.SetCurrentCharacter(static_cast<int32_t>(character));
    p.SetLastSelectedTheme(character, themeIndex);
    p.SaveIfDirty();
}

void CharacterScreen::Show() {
    const PlayerInfo& p = PlayerInfo::Instance();
    const std::vector<CharacterType> list = GetCharacterList();
    const auto current = static_cast<CharacterType>(p.currentCharacter());
    // Opens on the character being worn if it is in the list, otherwise on the first one listed,
    // and on zeno when the list is empty. The theme is looked up afterwards because it depends on
    // this choice.
    shownCharacter = std::find(list.begin(), list.end(), current) != list.end() ? current
                     : list.empty()                                             ? CharacterType::zeno
                                                                                : list.front();
    shownTheme = p.GetIndexForLastSelectedTheme(shownCharacter);
    ShopScreenBase::Show();
    Refresh();
}

void CharacterScreen::Init() {
    ShopScreenBase::Init();
    // The unlock celebration borrows the 3D runner; when it closes the shop dresses it again.
    if (controller())
        popupLink_ = controller()->OnPopupClosed.Connect([this](const std::string&) {
            // The signal arrives for any closed popup, whatever its name, so a hidden shop must
            // ignore it; otherwise it would put its model back on the runner while another screen
            // is in view.
            if (isActive()) Refresh();
        });
}

void CharacterScreen::Hide() {
    if (controller()) controller()->Models().DeactivateModels();
    ShopScreenBase::Hide();
    // The flag is read before it is set, so only this screen object's first hiding passes true.
    // Swapping the two lines would lose the guaranteed first ad.
    ShopInterstitials::Instance().ScreenHidden(!hiddenOnce_);
    hiddenOnce_ = true;
}

void CharacterScreen::Step(int delta) {
    const std::vector<CharacterType> list = GetCharacterList();
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), shownCharacter);
    const int n = static_cast<int>(list.size());
    const int at = it == list.end() ? 0 : static_cast<int>(it - list.begin());
    // Wraps in both directions. C++ keeps the sign of the dividend in %, so n is added before the
    // second %: with 5 entries, stepping back from 0 gives -1, then 4, the last entry. The early
    // return on an empty list also prevents a division by zero here.
    shownCharacter = list[static_cast<size_t>(((at + delta) % n + n) % n)];
    const PlayerInfo& p = PlayerInfo::Instance();
    // A runner not yet owned opens on the default outfit, because Refresh does not offer its other
    // outfits for sale until the runner is owned.
    shownTheme = p.IsCollectionComplete(shownCharacter) ? p.GetIndexForLastSelectedTheme(shownCharacter) : 0;
    Refresh();
}

void CharacterScreen::PickOption(int option) {
    // For characters the option number is the theme index itself, with 0 as the default outfit, so
    // the theme count is the only bound needed.
    if (option >= CharacterThemes::GetThemeCount(shownCharacter)) return;
    shownTheme = option;
    Refresh();
}

void CharacterScreen::Refresh() {
    RefreshCounters();
    const Characters::Model* m = Characters::Find(shownCharacter);
    if (!m) return;
    const PlayerInfo& p = PlayerInfo::Instance();
    // Capped at 3 to match the option buttons; a fourth outfit would have no button. An index at
    // or beyond the cap falls back to the default outfit, so the model, the row and the action
    // button all agree.
    const int count = std::min(CharacterThemes::GetThemeCount(shownCharacter), 3);
    if (shownTheme >= count) shownTheme = 0;
    const CharacterTheme* theme = CharacterThemes::GetThemeForCharacter(shownCharacter, shownTheme);
    if (nameLabel) nameLabel->SetText(engine::Strings::Get(m->name));
    for (int i = 0; i < 3; ++i) {
        const CharacterTheme* t = CharacterThemes::GetThemeForCharacter(shownCharacter, i);
        SetOption(optionButtons[static_cast<size_t>(i)], i < count,
                  i == 0 ? engine::Strings::Get("SHOP_DEFAULT_OUTFIT")
                         : (t ? engine::Strings::Get(t->title) : ""),
                  i == shownTheme);
    }
    if (controller()) controller()->Models().ShowCharacter(shownCharacter, shownTheme);

    const PurchaseHandler shop = Purchases();
    const bool characterOwned = p.IsCollectionComplete(shownCharacter);
    const PurchaseHandler::Price price = PurchaseHandler::CharacterPrice(shownCharacter, shownTheme);
    std::string status;
    // A runner unlocked by tokens shows its progress, collected against needed, until it is owned.
    // In this case m->Price is a number of tokens, not of coins or keys.
    if (!characterOwned && m->unlockType == Characters::UnlockType::symbols)
        status = ShopText("SHOP_TOKENS_PROGRESS", std::to_string(p.GetCollectedSymbols(shownCharacter)),
                          std::to_string(m->Price));
    else if (theme)
        status = theme->description;
    if (statusLabel) statusLabel->SetText(status.empty() ? " " : status);

    // The order of the cases matters. Ownership comes first so an owned outfit never shows a
    // price, and the missing-runner case comes before the price so an outfit cannot be bought
    // ahead of its runner. Tokens come last: with 50 needed and 20 collected, the caption asks for
    // 30 more and the button stays disabled.
    if (shop.IsCharacterOwned(shownCharacter, shownTheme)) {
        // Being worn takes both parts: the current character with another outfit in view still
        // offers "select".
        const bool selected = p.currentCharacter() == static_cast<int32_t>(shownCharacter) &&
                              p.GetIndexForLastSelectedTheme(shownCharacter) == shownTheme;
        SetAction(engine::Strings::Get(selected ? "SHOP_SELECTED" : "SHOP_SELECT"), "", !selected);
    } else if (shownTheme >= 1 && !characterOwned) {
        SetAction(engine::Strings::Get("SHOP_OUTFIT_NEEDS_RUNNER"), "", false);
    } else if (price.payable) {
        SetAction(PriceCaption(price), price.keys ? "icon_key" : "icon_coin", true);
    } else if (m->unlockType == Characters::UnlockType::symbols) {
        SetAction(
            ShopText("SHOP_COLLECT_TOKENS", std::to_string(m->Price - p.GetCollectedSymbols(shownCharacter))),
            "icon_token", false);
    } else {
        SetAction(engine::Strings::Get("SHOP_NOT_AVAILABLE"), "", false);
    }
}

void CharacterScreen::Act() {
    PurchaseHandler shop = Purchases();
    // One button serves both purposes, so ownership is tested before any payment is attempted. A
    // successful purchase is also put on at once, and the closing Refresh redraws the balance and
    // the button whatever the result was.
    if (shop.IsCharacterOwned(shownCharacter, shownTheme)) {
        SelectCharacter(shownCharacter, shownTheme);
        Refresh();
        return;
    }
    switch (shop.PurchaseCharacter(shownCharacter, shownTheme)) {
    case PurchaseResult::Success:
        SelectCharacter(shownCharacter, shownTheme);
        if (controller()) controller()->ShowUnlockAnimationForCharacter(shownCharacter, shownTheme);
        PlayerInfo::Instance().SaveIfDirty();
        break;
    case PurchaseResult::NotEnoughCurrency:
        NotEnough(PurchaseHandler::CharacterPrice(shownCharacter, shownTheme));
        break;
    case PurchaseResult::NotForSale:
        break;
    }
    Refresh();
}

// ---- Helmets ----

std::vector<HelmType> HelmScreen::GetHelmList() {
    std::vector<HelmType> list;
    const PlayerInfo& p = PlayerInfo::Instance();
    for (HelmType h : Helmets::helmOrder()) {
        const Helmets::Helm* helm = Helmets::Find(h);
        if (!helm) continue;
        // Hidden helmets are left out until unlocked, so the list can grow between calls; Show,
        // Step and others fetch it afresh instead of keeping a copy.
        if (helm->unlockType == Helmets::UnlockType::hiddenUntillUnlocked && !p.IsHelmetUnlocked(h)) continue;
        list.push_back(h);
    }
    return list;
}

void HelmScreen::SelectHelmet(HelmType helmet, int themeIndex) {
    PlayerInfo& p = PlayerInfo::Instance();
    // The previous helmet is recorded only on a real change, and before the current one is
    // overwritten. Choosing the same helmet again, for instance to change its theme, therefore
    // leaves the remembered one intact.
    if (p.currentHelmet() != helmet) {
        p.SetPreviousHelmet(p.currentHelmet());
        p.SetCurrentHelmet(helmet);
    }
    HelmetUserData& d = p.helmetUserData();
    // Index 0 means plain and has no theme to switch on, so whichever theme is active for this
    // helmet is switched off instead; if none is, nothing is written.
    if (themeIndex >= 1)
        d.SetThemeActive(helmet, HelmetThemes::GetThemeIdentifier(helmet, themeIndex), true);
    else if (const ThemeIdentifier active = d.ActiveTheme(helmet); active != ThemeIdentifier::none)
        d.SetThemeActive(helmet, active, false);
    p.SaveIfDirty();
}

void HelmScreen::Init() {
    ShopScreenBase::Init();
    helmetIcon = Find<engine::UISprite>(transform(), "Helmet/Icon");
    powerLabel = Find<engine::UILabel>(transform(), "Power");
    stockLabel = Find<engine::UILabel>(transform(), "Bottom/Stock");
    buyOneButton = Find<engine::UIButton>(transform(), "Bottom/BuyOne");
    if (buyOneButton)
        buyOneButton->onClick.Add([this] {
            if (!controller()) return;
            IUpgradePurchase& u = controller()->Upgrades();
            // Read before the attempt, so the shortfall is measured against the price that applied
            // to this press.
            const int price = u.UpgradePrice(PropType::helmet);
            if (u.PurchaseUpgrade(PropType::helmet) == PurchaseResult::NotEnoughCurrency) {
                PurchaseHandler::Price p;
                p.amount = price;
                NotEnough(p);
            }
            PlayerInfo::Instance().SaveIfDirty();
            Refresh();
        });
}

void HelmScreen::Show() {
    const PlayerInfo& p = PlayerInfo::Instance();
    const std::vector<HelmType> list = GetHelmList();
    shownHelmet = std::find(list.begin(), list.end(), p.currentHelmet()) != list.end() ? p.currentHelmet()
                  : list.empty()                                                       ? HelmType::normal
                                                                                       : list.front();
    // The second member of the result is used as the theme index. Refresh resets it to plain if
    // that theme has no place in the option row.
    shownTheme = HelmetThemes::FindIdentifier(p.helmetUserData().ActiveTheme(shownHelmet)).second;
    ShopScreenBase::Show();
    Refresh();
}

std::vector<int> HelmScreen::ThemeSlots() const {
    std::vector<int> slots;
    auto it = HelmetThemes::helmetThemes().find(shownHelmet);
    if (it == HelmetThemes::helmetThemes().end()) return slots;
    // Slots hold theme indices, which start at 1 because 0 is the plain helmet; hence the a - 1
    // and b - 1 when the table is read back.
    for (int i = 0; i < static_cast<int>(it->second.size()); ++i)
        slots.push_back(i + 1);
    std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
        return it->second[static_cast<size_t>(a - 1)].uiOrder <
               it->second[static_cast<size_t>(b - 1)].uiOrder;
    });
    // Two themes fit beside the plain button. With uiOrder values 3, 1, 2 the sorted indices are
    // 2, 3, 1, and the row keeps 2 and 3. The sort is stable, so equal orders stay in table order.
    if (slots.size() > 2) slots.resize(2);
    return slots;
}

void HelmScreen::Step(int delta) {
    const std::vector<HelmType> list = GetHelmList();
    if (list.empty()) return;
    auto it = std::find(list.begin(), list.end(), shownHelmet);
    const int n = static_cast<int>(list.size());
    const int at = it == list.end() ? 0 : static_cast<int>(it - list.begin());
    shownHelmet = list[static_cast<size_t>(((at + delta) % n + n) % n)];
    shownTheme =
        HelmetThemes::FindIdentifier(PlayerInfo::Instance().helmetUserData().ActiveTheme(shownHelmet)).second;
    Refresh();
}

void HelmScreen::PickOption(int option) {
    const std::vector<int> slots = ThemeSlots();
    // Unlike the outfits, a button's position is not the theme index: option 1 is the first slot,
    // which may hold theme 2. An option without a slot leaves the theme unchanged.
    if (option == 0)
        shownTheme = 0;
    else if (option - 1 < static_cast<int>(slots.size()))
        shownTheme = slots[static_cast<size_t>(option - 1)];
    Refresh();
}

void HelmScreen::Refresh() {
    RefreshCounters();
    const Helmets::Helm* h = Helmets::Find(shownHelmet);
    if (!h) return;
    const PlayerInfo& p = PlayerInfo::Instance();
    const std::vector<int> slots = ThemeSlots();
    // A theme cut from the row cannot be highlighted, so the view returns to plain before the
    // theme, price and captions are looked up.
    if (shownTheme >= 1 && std::find(slots.begin(), slots.end(), shownTheme) == slots.end()) shownTheme = 0;
    const HelmetThemes::HelmetTheme* theme = HelmetThemes::GetTheme(shownHelmet, shownTheme);
    if (nameLabel) nameLabel->SetText(engine::Strings::Get(h->name));
    SetOption(optionButtons[0], true, engine::Strings::Get("SHOP_HELMET_PLAIN"), shownTheme == 0);
    for (size_t i = 0; i < 2; ++i) {
        const bool shown = i < slots.size();
        const HelmetThemes::HelmetTheme* t = shown ? HelmetThemes::GetTheme(shownHelmet, slots[i]) : nullptr;
        SetOption(optionButtons[i + 1], shown, t ? engine::Strings::Get(t->powerName) : "",
                  shown && slots[i] == shownTheme);
    }
    // A theme paints the helmet in its colours; a plain helmet wears its own.
    if (helmetIcon) {
        helmetIcon->sprite = "icon_helmet_plain";
        helmetIcon->color = theme ? ToColor(theme->buttonBgColor) : PlainHelmetColor(shownHelmet);
    }
    if (powerLabel)
        powerLabel->SetText(theme ? engine::Strings::Get(theme->powerName)
                                  : engine::Strings::Get(h->description));

    const PurchaseHandler shop = Purchases();
    // Ownership of the plain helmet, index 0, which a theme requires before its price is offered.
    const bool helmOwned = shop.IsHelmetOwned(shownHelmet, 0);
    const PurchaseHandler::Price price = PurchaseHandler::HelmetPrice(shownHelmet, shownTheme);
    // Under a theme the helmet's own line: what it is, while the big caption names the ability.
    if (statusLabel) statusLabel->SetText(theme ? engine::Strings::Get(h->description) : std::string(" "));
    if (shop.IsHelmetOwned(shownHelmet, shownTheme)) {
        const ThemeIdentifier id = HelmetThemes::GetThemeIdentifier(shownHelmet, shownTheme);
        const bool selected =
            p.currentHelmet() == shownHelmet && p.helmetUserData().ActiveTheme(shownHelmet) == id;
        SetAction(engine::Strings::Get(selected ? "SHOP_SELECTED" : "SHOP_SELECT"), "", !selected);
    } else if (shownTheme >= 1 && !helmOwned) {
        SetAction(engine::Strings::Get("SHOP_HELMET_NEEDS_HELMET"), "", false);
    } else if (price.payable) {
        SetAction(PriceCaption(price), price.keys ? "icon_key" : "icon_coin", true);
    } else {
        SetAction(engine::Strings::Get("SHOP_NOT_AVAILABLE"), "", false);
    }

    if (stockLabel)
        stockLabel->SetText(
            ShopText("SHOP_HELMET_STOCK", std::to_string(p.GetUpgradeAmount(PropType::helmet))));
    if (buyOneButton) {
        // A negative value means there is no price, and hides the button; a price of 0 would still
        // show it.
        const int one = controller() ? controller()->Upgrades().UpgradePrice(PropType::helmet) : -1;
        // Without the upgrade table's purchases wired there is nothing to sell: no dead button.
        buyOneButton->gameObject()->SetActive(one >= 0);
        if (one >= 0) buyOneButton->SetText(ShopText("SHOP_HELMET_BUY_ONE", std::to_string(one)));
    }
}

void HelmScreen::Act() {
    PurchaseHandler shop = Purchases();
    if (shop.IsHelmetOwned(shownHelmet, shownTheme)) {
        SelectHelmet(shownHelmet, shownTheme);
        Refresh();
        return;
    }
    // Index 0 goes through the same call, so buying the plain helmet and buying a theme share the
    // result handling below.
    switch (shop.PurchaseHelmetTheme(shownHelmet, shownTheme)) {
    case PurchaseResult::Success: {
        SelectHelmet(shownHelmet, shownTheme);
        const HelmetThemes::HelmetTheme* t = HelmetThemes::GetTheme(shownHelmet, shownTheme);
        if (controller())
            controller()->ShowUnlockAnimationForHelmet(shownHelmet, t ? t->power : HelmAbility::None);
        PlayerInfo::Instance().SaveIfDirty();
        break;
    }
    case PurchaseResult::NotEnoughCurrency:
        NotEnough(PurchaseHandler::HelmetPrice(shownHelmet, shownTheme));
        break;
    case PurchaseResult::NotForSale:
        break;
    }
    Refresh();
}

// ---- Not enough currency ----

void NotEnoughCurencyPopup::Set(bool k, int m) {
    // Call this before Show, which reads both values; setting them on a popup already in view does
    // not redraw it.
    keys = k;
    missing = m;
}

void NotEnoughCurencyPopup::Show() {
    UIBaseScreen::Show();
    if (auto* l = Find<engine::UILabel>(transform(), "Panel/Title"))
        l->SetKey(keys ? "NOT_ENOUGH_CURRENCY_TITLE_KEYS" : "NOT_ENOUGH_CURRENCY_TITLE_COINS");
    if (auto* l = Find<engine::UILabel>(transform(), "Panel/Text"))
        l->SetText(ShopText(keys ? "NOT_ENOUGH_CURRENCY_TEXT_KEYS" : "NOT_ENOUGH_CURRENCY_TEXT_COINS",
                            std::to_string(missing)));
    if (auto* s = Find<engine::UISprite>(transform(), "Panel/Icon"))
        s->sprite = keys ? "icon_key" : "icon_coin";
}

namespace {
// The constant exists for its initializer: running the lambda during static initialization
// declares the screens by name without a call from elsewhere.
const bool kShopScreensRegistered = [] {
    engine::ComponentRegistry::Declare<CharacterScreen>("CharacterScreen");
    engine::ComponentRegistry::Declare<HelmScreen>("HelmScreen");
    engine::ComponentRegistry::Declare<NotEnoughCurencyPopup>("NotEnoughCurencyPopup");
    return true;
}();
} // namespace

} // namespace game
