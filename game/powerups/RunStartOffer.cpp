/*
 * Offers single-use items at the start of a run through two HUD buttons. Awake finds the buttons,
 * ties their taps to Use and hides them. Update polls the host given to SetHost: its slide-in
 * signal brings in the buttons whose item is in stock, and while showing_ is set each frame checks
 * whether the offer must go. Use spends one item and leaves the other button up.
 */
#include "game/powerups/RunStartOffer.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/ui/UITween.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/GameStats.h"

#include <algorithm>

namespace game {
namespace {
// Shared by all instances and not owned here; while it is null, Update and Use return at once.
RunStartHost* g_host = nullptr;
constexpr float kSlideFrom = -220.0f; ///< points left of its place: off the screen's edge
} // namespace

void RunStartOffer::SetHost(RunStartHost* host) {
    g_host = host;
}

void RunStartOffer::Awake() {
    // A child that is absent or carries no UIButton gives null, and the other methods then skip
    // that button.
    auto find = [this](const char* name) -> engine::UIButton* {
        engine::Transform* t = transform().Find(name);
        return t ? t->gameObject()->GetComponent<engine::UIButton>() : nullptr;
    };
    headstart_ = find("Headstart");
    scorebooster_ = find("ScoreBooster");
    if (headstart_) headstart_->onClick.Add([this] { Use(PropType::headstart2000); });
    if (scorebooster_) scorebooster_->onClick.Add([this] { Use(PropType::scorebooster); });
    HideAll();
}

engine::UIButton* RunStartOffer::ButtonFor(PropType kind) const {
    if (kind == PropType::headstart2000) return headstart_;
    if (kind == PropType::scorebooster) return scorebooster_;
    return nullptr;
}

bool RunStartOffer::IsShowing(PropType kind) const {
    const engine::UIButton* b = ButtonFor(kind);
    return b && b->gameObject()->activeSelf();
}

void RunStartOffer::HideAll() {
    showing_ = false;
    for (engine::UIButton* b : {headstart_, scorebooster_})
        if (b) b->gameObject()->SetActive(false);
}

void RunStartOffer::Update() {
    if (!g_host) return;
    // Asking uses the signal up, so this block runs in a single frame of a run, and shownAt_ set
    // there starts the countdown.
    if (g_host->TakeSlideinReady() && PlayerInfo::Exists()) {
        const PlayerInfo& p = PlayerInfo::Instance();
        float y = 0.0f;
        for (PropType kind : offered) {
            engine::UIButton* b = ButtonFor(kind);
            if (!b) continue;
            const bool held = p.GetUpgradeAmount(kind) >= 1;
            b->gameObject()->SetActive(held);
            if (!held) continue;
            b->position.y = y;
            // Moves the next slot 12 points past this button: with a height of 60 the second
            // button sits at y = -72. A kind that is not held has already left the loop and takes
            // no slot.
            y -= b->size.y + 12.0f;
            engine::UITween::Position(*b, {kSlideFrom, b->position.y}, {0.0f, b->position.y}, 0.35f);
            showing_ = true;
        }
        shownAt_ = engine::Time::time();
        wasFlying_ = g_host->IsInFlight();
    }
    if (!showing_) return;
    const bool flying = g_host->IsInFlight();
    // True just in the frame where flying turns to not flying, so a button shown before take-off
    // can stay up during the flight.
    const bool flightEnded = wasFlying_ && !flying;
    wasFlying_ = flying;
    if (engine::Time::time() - shownAt_ >= showSeconds || flightEnded || !g_host->IsInGame()) HideAll();
}

void RunStartOffer::Use(PropType kind) {
    engine::UIButton* b = ButtonFor(kind);
    // Only a button still on show: once it has gone (5 s, a flight's end, the run's end) a tap that
    // reaches it anyway changes nothing.
    if (!g_host || !b || !b->gameObject()->activeInHierarchy() || !PlayerInfo::Exists()) return;
    PlayerInfo& p = PlayerInfo::Instance();
    if (p.GetUpgradeAmount(kind) < 1) return;
    // Hidden before the item takes effect, so a second tap fails the activeInHierarchy test above
    // and cannot spend another item.
    b->gameObject()->SetActive(false);
    if (kind == PropType::scorebooster) {
        GameStats::Instance().SetScoreBoosterActivated(true);
        g_host->Tasks().PlayerDidThis(TaskTarget::ScoreBooster, 1, -1);
    } else {
        g_host->Megaheadstart();
        g_host->Tasks().PlayerDidThis(TaskTarget::Headstart, 1, -1);
    }
    p.UseUpgrade(kind);
    p.SaveIfDirty();
    // If the other button is still up, Update keeps timing it from the same shownAt_; with both
    // gone Update returns early.
    showing_ = IsShowing(PropType::headstart2000) || IsShowing(PropType::scorebooster);
}

namespace {
const bool kRunStartOfferRegistered = [] {
    engine::ComponentRegistry::Declare<RunStartOffer>("RunStartOffer")
        .Field("showSeconds", &RunStartOffer::showSeconds);
    return true;
}();
} // namespace

} // namespace game
