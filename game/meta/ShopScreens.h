#pragma once
// The catalogue's shops and their popup: the runners ("CharacterScreen", each character and its
// outfits on the 3D runner of the menu stage), the helmets ("HelmScreen", each helmet and its
// themes with their abilities, and the stock of single-use helmets), and "NotEnoughCurencyPopup"
// when a price cannot be paid. Each browses one entry at a time: the arrows step through the
// catalogue's display order, the option row picks the outfit or theme, and the action button
// buys, selects or says why it cannot.

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/common/CatalogueTypes.h"
#include "game/meta/PurchaseHandler.h"
#include "game/meta/UIBaseScreen.h"

#include <array>
#include <string>
#include <vector>

namespace game {

/// What the shared parts of a shop screen are bound to.
class ShopScreenBase : public UIBaseScreen {
public:
    void Init() override;
    void Show() override;

    engine::UILabel* nameLabel = nullptr;
    engine::UILabel* statusLabel = nullptr;
    engine::UIButton* actionButton = nullptr;
    std::array<engine::UIButton*, 3> optionButtons{};

protected:
    virtual void Step(int delta) = 0;
    virtual void PickOption(int option) = 0;
    virtual void Act() = 0;
    /// Shows the entry and option in view.
    virtual void Refresh() = 0;
    void RefreshCounters();
    /// The action button: a caption, an icon (coin, key or none), and whether it can be pressed.
    void SetAction(const std::string& text, const std::string& icon, bool enabled);
    /// Missions hear what the shops spend.
    PurchaseHandler Purchases() const;
    /// After a failed payment: the popup that says how much is missing.
    void NotEnough(const PurchaseHandler::Price& price);
};

class CharacterScreen : public ShopScreenBase {
public:
    /// The characters in display order (every loaded character, `none` left out).
    static std::vector<CharacterType> GetCharacterList();
    /// Wears the character and outfit from the next run on (the profile is saved).
    static void SelectCharacter(CharacterType character, int themeIndex);

    void Show() override;
    void Hide() override;
    const char* TypeName() const override { return "CharacterScreen"; }

    CharacterType shownCharacter = CharacterType::zeno;
    int shownTheme = 0;

protected:
    void Step(int delta) override;
    void PickOption(int option) override;
    void Act() override;
    void Refresh() override;
};

class HelmScreen : public ShopScreenBase {
public:
    /// The helmets in display order; ones hidden until unlocked appear once the player owns them.
    static std::vector<HelmType> GetHelmList();
    /// Rides the helmet (the one before is remembered) with theme `themeIndex` (0: plain).
    static void SelectHelmet(HelmType helmet, int themeIndex);

    void Init() override;
    void Show() override;
    const char* TypeName() const override { return "HelmScreen"; }

    HelmType shownHelmet = HelmType::normal;
    int shownTheme = 0;
    engine::UISprite* helmetIcon = nullptr;
    engine::UILabel* powerLabel = nullptr;
    engine::UILabel* stockLabel = nullptr;
    engine::UIButton* buyOneButton = nullptr;

protected:
    void Step(int delta) override;
    void PickOption(int option) override;
    void Act() override;
    void Refresh() override;
    /// Theme indices in the option row, in their `uiOrder`, after the plain helmet (0).
    std::vector<int> ThemeSlots() const;
};

class NotEnoughCurencyPopup : public UIBaseScreen {
public:
    void Set(bool keys, int missing);
    void Show() override;
    const char* TypeName() const override { return "NotEnoughCurencyPopup"; }

    bool keys = false;
    int missing = 0;
};

} // namespace game
