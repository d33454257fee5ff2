#pragma once
// One effect as the rooms that play it describe it: the clip and the ranges its volume and pitch
// are drawn from. Played through ISoundManager::PlayAudioClip.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

#include <memory>

namespace game {

struct AudioClipInfo {
    std::shared_ptr<engine::AudioClip> Clip; ///< none: nothing is played
    float minPitch = 0.8f, maxPitch = 1.1f;
    float minVolume = 0.5f, maxVolume = 0.7f;
    engine::AudioRolloffMode Rollof = engine::AudioRolloffMode::Linear;
};

} // namespace game
