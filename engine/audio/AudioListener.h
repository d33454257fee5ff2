#pragma once
// Where the sources are heard from (usually on the camera), and the master volume and pause.

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Behaviour {
public:
    /// The master volume, 0..1, applied on top of every source.
    static float volume();
    static void SetVolume(float v);
    /// While paused no source advances or sounds.
    static bool pause();
    static void SetPause(bool p);

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "AudioListener"; }
};

} // namespace engine
