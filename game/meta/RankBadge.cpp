#include "game/meta/RankBadge.h"

#include "engine/platform/Preferences.h"

namespace game::RankBadge {

void Set(bool on) {
    // Written only on a change: every write of the store goes to disk at once.
    if (IsOn() == on) return;
    if (on)
        engine::Preferences::SetInt(kKey, 1);
    else
        engine::Preferences::DeleteKey(kKey);
}

bool IsOn() {
    return engine::Preferences::GetInt(kKey, 0) == 1;
}

} // namespace game::RankBadge
