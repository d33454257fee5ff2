#include "game/content/PowerupGiver.h"

#include "engine/core/Log.h"
#include "game/powerups/Helmet.h"
#include "game/run/Game.h"
#include "game/run/Running.h"

namespace game {
namespace {

/// Why a run in progress has no runner to steer now; "" when it has one.
const char* WhyNoRunner(const Game& game) {
    if (!game.IsInGame.Get()) return "no run to give it to";
    if (game.isDead) return "the runner has crashed and the run waits on the revive offer";
    if (game.characterState()) return "";
    // The tutorial's crashes send the runner back to a checkpoint with nobody steering.
    if (game.goingBackToCheckpoint) return "the runner is on its way back to a tutorial checkpoint";
    return "the run's intro is still playing";
}

} // namespace

bool PowerupGiver::GivePowerup(PropType kind) {
    Game* game = Game::Instance();
    if (const char* why = game ? WhyNoRunner(*game) : "no run to give it to"; *why) {
        engine::Log::Warning("powerup ", engine::EnumName(kind), ": ", why);
        return false;
    }
    switch (kind) {
    case PropType::flypack:
        game->PickupFlypack(); // refused, with a warning, in a scene without the flight state
        return game->flypack != nullptr;
    case PropType::headstart2000:
        game->Megaheadstart();
        return game->flypack != nullptr;
    case PropType::springJump:
        if (!game->springJump) break;
        game->StartSpringJump();
        return game->characterState() == game->springJump;
    case PropType::shield:
        game->contracts.attachment->Add(AttachmentKind::shield);
        return true;
    case PropType::supershoes:
        game->contracts.attachment->Add(AttachmentKind::supershoes);
        return true;
    case PropType::helmet: {
        // As the helmet control: from stock, on foot, not while riding. The ride itself starts
        // on the collection's next step, so whether one will is asked of the helmet first.
        if (game->characterState() != game->running()) {
            engine::Log::Warning(
                "powerup helmet: the helmet starts only on foot, not in a flight or a spring");
            return false;
        }
        if (const char* why = helmet_ ? helmet_->WhyNotStartable() : "there is no helmet in this scene";
            *why) {
            engine::Log::Warning("powerup helmet: ", why);
            return false;
        }
        game->characterState()->HandleDoubleTap();
        return game->contracts.attachment->IsActive(AttachmentKind::helmet);
    }
    default:
        break;
    }
    engine::Log::Warning("powerup ", engine::EnumName(kind), ": this power-up cannot be given now");
    return false;
}

} // namespace game
