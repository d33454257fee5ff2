#pragma once
// Muffles the AudioSource on the same object while enabled (OpenAL's EFX low-pass). The device's
// filter is a shelf set by its gain at 5 kHz; the cutoff is turned into the gain a one-pole
// low-pass at that cutoff has at 5 kHz.

#include "engine/core/Component.h"

namespace engine {

class AudioLowPassFilter : public Behaviour {
public:
    float cutoffFrequency = 5000.0f; ///< Hz
    float lowpassResonanceQ = 1.0f;  ///< kept for scene data; the device's filter has no resonance

    void Awake() override;
    const char* TypeName() const override { return "AudioLowPassFilter"; }
};

} // namespace engine
