/*
 * Forwards the static volume and pause calls to the single AudioSystem, and makes the most
 * recently enabled listener the one sources are heard from.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

float AudioListener::volume() {
    return AudioSystem::Instance().listenerVolume();
}
void AudioListener::SetVolume(float v) {
    AudioSystem::Instance().SetListenerVolume(v);
}
bool AudioListener::pause() {
    return AudioSystem::Instance().paused();
}
void AudioListener::SetPause(bool p) {
    AudioSystem::Instance().SetPaused(p);
}

void AudioListener::OnEnable() {
    AudioSystem::Instance().SetListener(this);
}

void AudioListener::OnDisable() {
    // Disabling a listener that another has since replaced must leave the newer one in place.
    if (AudioSystem::Exists() && AudioSystem::Instance().listener() == this)
        AudioSystem::Instance().SetListener(nullptr);
}

} // namespace engine
