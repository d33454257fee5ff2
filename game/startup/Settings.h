#pragma once
// The player's options as the game sees them: the sound switch (all audio on or off through the
// listener volume), the reminder switch, and the music and effects volumes. The state is static
// (GameOptions keeps it, read once per process); the scene object applies the sound switch when it
// is created, which is what lifts the silence start-up begins with.

#include "engine/core/Component.h"
#include "game/common/IPlayerOptions.h"

namespace game {

class Settings : public engine::Behaviour {
public:
    static bool optionSound();
    /// Stores the switch, sets the listener volume to 1 (on) or 0 (off) and writes it to the store.
    static void SetOptionSound(bool on);
    static bool optionReminder();
    static void SetOptionReminder(bool on);
    /// 0..1; the sound manager applies a change on its next frame.
    static float musicVolume();
    static void SetMusicVolume(float v);
    static float effectsVolume();
    static void SetEffectsVolume(float v);
    /// The listener volume the sound switch asks for (after start-up, or an advertisement, muted it).
    static void ApplySoundOption();

    /// Loads the options, applies the listener volume and logs the platform's name.
    void Awake() override;
    const char* TypeName() const override { return "Settings"; }
};

/// The options the settings popup, the camera and the HUD read, kept by GameOptions.
class PlayerOptions final : public IPlayerOptions {
public:
    bool Get(PlayerSwitch option) const override;
    void Set(PlayerSwitch option, bool on) override;
    float Get(PlayerVolume volume) const override;
    void Set(PlayerVolume volume, float value) override;
    /// Read from the preference store on first use, once for the process: every PlayerOptions
    /// (the run's, the screens') sees the same bindings.
    const ControlBindings& Bindings() const override;
    void SetBindings(const ControlBindings& b) override;
    /// Forgets what was read; the next Bindings() reads the store again (tests, save-dir changes).
    static void ReloadBindings();
};

} // namespace game
