#include "game/startup/Settings.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "game/startup/GameOptions.h"

namespace game {
namespace {
const bool kSettingsDeclared = engine::ComponentRegistry::Declare<Settings>("Settings");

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
    }
    return false;
}

void PlayerOptions::Set(PlayerSwitch option, bool on) {
    switch (option) {
    case PlayerSwitch::sound:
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

void Settings::Awake() {
    GameOptions::ReadOnce();
    ApplySoundOption();
    engine::Log::Info("Platform: ", PlatformName());
}

} // namespace game
