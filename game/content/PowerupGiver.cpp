#include "game/content/PowerupGiver.h"

#include "engine/core/Log.h"
#include "game/run/Game.h"
#include "game/run/Running.h"

namespace game {

bool PowerupGiver::GivePowerup(PropType kind) {
    Game* game = Game::Instance();
    // Only a runner that is being steered can take one: not in the menu, the intro or a death.
    if (!game || !game->IsInGame.Get() || game->isDead || !game->characterState()) {
        engine::Log::Warning("powerup ", engine::EnumName(kind), ": no run to give it to");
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
    case PropType::helmet:
        // As the helmet control: from stock, on foot, not while riding.
        if (game->characterState() != game->running()) break;
        game->characterState()->HandleDoubleTap();
        return game->contracts.attachment->IsActive(AttachmentKind::helmet);
    default:
        break;
    }
    engine::Log::Warning("powerup ", engine::EnumName(kind), ": this power-up cannot be given now");
    return false;
}

} // namespace game
