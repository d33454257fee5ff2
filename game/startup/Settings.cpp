/*
 * Gives the game typed access to the player's options, whose values GameOptions holds. Settings
 * wraps the sound, reminder and volume values and pushes the sound switch to the audio listener.
 * PlayerOptions maps its enums onto those setters and getters. The control bindings take another
 * path: they are cached here for the whole process, loaded from Preferences on first use and
 * written back key by key.
 */
#include "game/startup/Settings.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/platform/Preferences.h"
#include "game/startup/GameOptions.h"

#include <optional>

namespace game {
namespace {
const bool kSettingsDeclared = engine::ComponentRegistry::Declare<Settings>("Settings");

// Android is tested first because its toolchains define __linux__ as well.
constexpr const char* PlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__linux__)
    return "Linux";
#else
    return "Desktop";
#endif
}
} // namespace

bool Settings::optionSound() {
    return GameOptions::sound() != 0;
}

void Settings::SetOptionSound(bool on) {
    GameOptions::SetSound(on);
    // Must follow the store: it derives the listener volume from what GameOptions now holds.
    ApplySoundOption();
}

bool Settings::optionReminder() {
    return GameOptions::reminder() != 0;
}

void Settings::SetOptionReminder(bool on) {
    GameOptions::SetReminder(on);
}

float Settings::musicVolume() {
    return GameOptions::musicVolume();
}

void Settings::SetMusicVolume(float v) {
    GameOptions::SetMusicVolume(v);
}

float Settings::effectsVolume() {
    return GameOptions::effectsVolume();
}

void Settings::SetEffectsVolume(float v) {
    GameOptions::SetEffectsVolume(v);
}

void Settings::ApplySoundOption() {
    engine::AudioListener::SetVolume(GameOptions::SoundVolume());
}

bool PlayerOptions::Get(PlayerSwitch option) const {
    switch (option) {
    case PlayerSwitch::sound:
        return Settings::optionSound();
    case PlayerSwitch::reducedShake:
        return GameOptions::reducedShake();
    case PlayerSwitch::reducedFovPulse:
        return GameOptions::reducedFovPulse();
    case PlayerSwitch::leftHanded:
        return GameOptions::leftHanded();
    case PlayerSwitch::ghost:
        return GameOptions::ghost();
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return false;
}

void PlayerOptions::Set(PlayerSwitch option, bool on) {
    switch (option) {
    case PlayerSwitch::sound:
        // Goes through Settings rather than GameOptions so that the listener volume changes along
        // with the stored switch.
        Settings::SetOptionSound(on);
        break;
    case PlayerSwitch::reducedShake:
        GameOptions::SetReducedShake(on);
        break;
    case PlayerSwitch::reducedFovPulse:
        GameOptions::SetReducedFovPulse(on);
        break;
    case PlayerSwitch::leftHanded:
        GameOptions::SetLeftHanded(on);
        break;
    case PlayerSwitch::ghost:
        GameOptions::SetGhost(on);
        break;
    }
}

float PlayerOptions::Get(PlayerVolume volume) const {
    return volume == PlayerVolume::music ? Settings::musicVolume() : Settings::effectsVolume();
}

void PlayerOptions::Set(PlayerVolume volume, float value) {
    if (volume == PlayerVolume::music)
        Settings::SetMusicVolume(value);
    else
        Settings::SetEffectsVolume(value);
}

namespace {
std::optional<ControlBindings>& StoredBindings() {
    static std::optional<ControlBindings> bindings;
    static const bool registered = [] {
        // Empties the cache on a singleton reset, so the bindings are then loaded afresh. The
        // static needs no capture.
        engine::RegisterSingletonReset([] { bindings.reset(); });
        return true;
    }();
    (void)registered;
    return bindings;
}
} // namespace

void PlayerOptions::ReloadBindings() {
    StoredBindings().reset();
}

const ControlBindings& PlayerOptions::Bindings() const {
    // The returned reference points into the shared cache: SetBindings() changes what it shows,
    // and ReloadBindings() ends the life of the object behind it.
    std::optional<ControlBindings>& bindings = StoredBindings();
    if (!bindings)
        bindings = ControlBindings::Load([](const std::string& key) -> std::optional<std::string> {
            // An absent key is reported as nullopt, which keeps it distinct from a key stored with
            // an empty string.
            if (!engine::Preferences::HasKey(key)) return std::nullopt;
            return engine::Preferences::GetString(key);
        });
    return *bindings;
}

void PlayerOptions::SetBindings(const ControlBindings& b) {
    // The cache is replaced first, so every PlayerOptions sees the new bindings without another
    // read of the store.
    StoredBindings() = b;
    // Each write replaces the whole file: only what changed is written.
    b.Save([](const std::string& key, const std::string& value) {
        // A key not stored yet is written whatever its value; one already holding the same value
        // is skipped.
        if (!engine::Preferences::HasKey(key) || engine::Preferences::GetString(key) != value)
            engine::Preferences::SetString(key, value);
    });
}

void Settings::Awake() {
    // The options have to be read before the sound switch is applied, as the listener volume is
    // computed from them.
    GameOptions::ReadOnce();
    ApplySoundOption();
    engine::Log::Info("Platform: ", PlatformName());
}

} // namespace game
