#pragma once
// One queued reward, waiting in the profile until the celebration popup has shown it.

#include "game/common/CatalogueTypes.h"
#include "game/common/CelebrationRewardTypes.h"
#include "game/common/PropType.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

struct CelebrationReward {
    CelebrationRewardOrigin origin = CelebrationRewardOrigin::Notset;
    CelebrationRewardType rewardType = CelebrationRewardType::_notset;
    int32_t amount = 0;
    CharacterType characterType = CharacterType::zeno;
    int32_t characterThemeIndex = 0;
    HelmType helmType = HelmType::normal;
    HelmAbility helmPower = HelmAbility::None;
    PropType powerupType = PropType::_notset;
    int64_t Uid = 0;
    int32_t score = 0;

    void ResetToDefaultValues() { *this = CelebrationReward{}; }

    /// The ten fields in order, each followed by ",": "Chest,coins,250,zeno,0,normal,None,_notset,12345,0,".
    std::string ToString() const;
    /// Resets to the defaults, then reads the fields when the text has more than ten ","-parts
    /// (fewer leaves the defaults). Returns false when a field is malformed (an unknown name, a number
    /// that is not a plain integer): the profile treats that as a failed load.
    bool Parse(std::string_view text);

    bool operator==(const CelebrationReward&) const = default;
};

} // namespace game
