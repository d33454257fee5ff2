#include "engine/audio/AudioLowPassFilter.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace engine {

void AudioLowPassFilter::Awake() {
    // The source caches its filter; a filter added after the source makes it look again.
    if (AudioSource* s = GetComponent<AudioSource>()) s->lowPassLooked_ = false;
}

} // namespace engine
