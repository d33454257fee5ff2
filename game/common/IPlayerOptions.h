#pragma once
// The player's options as the rooms that act on them see them: the sound switch and the two
// volumes (the sound manager), the comfort switches (the camera's shake and zoom pulses) and the
// left-handed HUD (the screens), and the control bindings (the run's steering, the menus' keys).
// The settings popup writes them; the start-up room keeps them in the preference store.

#include "game/common/ControlBindings.h"

namespace game {

enum class PlayerSwitch { sound, reducedShake, reducedFovPulse, leftHanded, ghost };
enum class PlayerVolume { music, effects };

class IPlayerOptions {
public:
    virtual ~IPlayerOptions() = default;
    virtual bool Get(PlayerSwitch option) const = 0;
    /// Stores the switch and puts it into effect (the sound switch sets the listener volume).
    virtual void Set(PlayerSwitch option, bool on) = 0;
    /// 0..1.
    virtual float Get(PlayerVolume volume) const = 0;
    /// Clamped to 0..1; the sound manager applies it from its next frame.
    virtual void Set(PlayerVolume volume, float value) = 0;
    /// The keys and buttons in effect; options that keep none answer the defaults.
    virtual const ControlBindings& Bindings() const { return ControlBindings::Defaults(); }
    /// Stores the bindings and puts them into effect from the next frame's input.
    virtual void SetBindings(const ControlBindings&) {}
};

/// No stored options: the defaults a fresh install has (sound on, full volumes, no comfort
/// switches, right-handed), and changes are dropped.
class NullPlayerOptions final : public IPlayerOptions {
public:
    bool Get(PlayerSwitch option) const override { return option == PlayerSwitch::sound; }
    void Set(PlayerSwitch, bool) override {}
    float Get(PlayerVolume) const override { return 1.0f; }
    void Set(PlayerVolume, float) override {}
};

} // namespace game
