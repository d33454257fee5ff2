#include "game/startup/Settings.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "game/startup/GameOptions.h"

namespace game {
namespace {
const bool kDeclared = engine::ComponentRegistry::Declare<Settings>("Settings");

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

void Settings::Awake() {
    GameOptions::ReadOnce();
    ApplySoundOption();
    engine::Log::Info("Platform: ", PlatformName());
}

} // namespace game
