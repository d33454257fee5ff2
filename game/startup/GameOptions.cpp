/*
 * Keeps the player options in one process-wide State and mirrors changes to a preference store.
 * The value getters and the setters go through ReadOnce first, so whichever is called first fills
 * the whole cache and later calls work from memory. Setters update the cache, then write through
 * to the installed source or, without one, to the engine's Preferences. A source therefore has to
 * be installed before the first option is touched: one installed later receives the writes, but
 * the values already cached stay as they were.
 */
#include "game/startup/GameOptions.h"

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/platform/Preferences.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {
struct State {
    // Null means the engine's Preferences; ReadOnce and the two write helpers test it in the same
    // way.
    std::shared_ptr<PreferenceSource> source;
    bool read = false;
    // Holds the number as stored, so a stored 5 is returned as 5 by sound(); SetSound narrows it
    // to 1 or 0.
    int sound = 1;
    int reminder = 0;
    float music = 1.0f;
    float effects = 1.0f;
    bool reducedShake = false;
    bool reducedFovPulse = false;
    bool leftHanded = false;
    bool ghost = false;
};

// A volume from the store: a broken or out-of-range value falls back to full rather than muting
// the game for good.
float Volume(std::optional<float> v) {
    // The finite test has to come before the clamp, because NaN compares false with both bounds
    // and std::clamp would hand it back. A stored 1.7 gives 1, -0.2 gives 0, and NaN or a missing
    // value gives 1.
    if (!v || !std::isfinite(*v)) return 1.0f;
    return std::clamp(*v, 0.0f, 1.0f);
}
// The same rule for values passed to the setters. Either infinity gives 1, so negative infinity
// means full volume while -5 means 0.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
State& S() {
    static State s;
    // The static initialiser registers the reset hook once, on the first access to the state,
    // however often S() is called afterwards.
    static const bool registered = [] {
        engine::RegisterSingletonReset([] { GameOptions::Reset(); });
        return true;
    }();
    (void)registered;
    return s;
}
} // namespace

// Integers and floats live in separate maps, so a key written with SetInt is not found by
// GetFloat. An absent key gives nullopt, which keeps it distinct from a stored 0.
std::optional<int> MemoryPreferences::GetInt(const std::string& key) const {
    const auto it = ints_.find(key);
    if (it == ints_.end()) return std::nullopt;
    return it->second;
}

std::optional<float> MemoryPreferences::GetFloat(const std::string& key) const {
    const auto it = floats_.find(key);
    if (it == floats_.end()) return std::nullopt;
    return it->second;
}

void GameOptions::SetPreferenceSource(std::shared_ptr<PreferenceSource> source) {
    S().source = std::move(source);
}

void GameOptions::ReadOnce() {
    State& s = S();
    if (s.read) return;
    // Marked before the lookups, so missing keys also count as read and their defaults stay until
    // Reset.
    s.read = true;
    if (!s.source) {
        // The platform's persistent store (preferences.json in the save directory).
        s.sound = engine::Preferences::GetInt(kSoundKey, 1);
        s.reminder = engine::Preferences::GetInt(kReminderKey, 0);
        // HasKey separates an absent volume from a stored one; a stored value still passes through
        // Volume for the range check.
        s.music = engine::Preferences::HasKey(kMusicVolumeKey)
                      ? Volume(engine::Preferences::GetFloat(kMusicVolumeKey, 1.0f))
                      : 1.0f;
        s.effects = engine::Preferences::HasKey(kEffectsVolumeKey)
                        ? Volume(engine::Preferences::GetFloat(kEffectsVolumeKey, 1.0f))
                        : 1.0f;
        // Any non-zero number turns a switch on, so a stored -1 reads as true.
        s.reducedShake = engine::Preferences::GetInt(kReducedShakeKey, 0) != 0;
        s.reducedFovPulse = engine::Preferences::GetInt(kReducedFovPulseKey, 0) != 0;
        s.leftHanded = engine::Preferences::GetInt(kLeftHandedKey, 0) != 0;
        s.ghost = engine::Preferences::GetInt(kGhostKey, 0) != 0;
        return;
    }
    s.sound = s.source->GetInt(kSoundKey).value_or(1);
    s.reminder = s.source->GetInt(kReminderKey).value_or(0);
    s.music = Volume(s.source->GetFloat(kMusicVolumeKey));
    s.effects = Volume(s.source->GetFloat(kEffectsVolumeKey));
    s.reducedShake = s.source->GetInt(kReducedShakeKey).value_or(0) != 0;
    s.reducedFovPulse = s.source->GetInt(kReducedFovPulseKey).value_or(0) != 0;
    s.leftHanded = s.source->GetInt(kLeftHandedKey).value_or(0) != 0;
    s.ghost = s.source->GetInt(kGhostKey).value_or(0) != 0;
}

namespace {
// Looks the source up at the time of the write, so a source installed after the first read still
// receives later changes.
void WriteInt(const char* key, int value) {
    if (S().source)
        S().source->SetInt(key, value);
    else
        engine::Preferences::SetInt(key, value);
}
void WriteFloat(const char* key, float value) {
    if (S().source)
        S().source->SetFloat(key, value);
    else
        engine::Preferences::SetFloat(key, value);
}
} // namespace

float GameOptions::musicVolume() {
    ReadOnce();
    return S().music;
}

float GameOptions::effectsVolume() {
    ReadOnce();
    return S().effects;
}

void GameOptions::SetSound(bool on) {
    // Reading first keeps the new value: otherwise a later first read would replace the cached
    // value with whatever the store returns.
    ReadOnce();
    S().sound = on ? 1 : 0;
    WriteInt(kSoundKey, S().sound);
}

void GameOptions::SetReminder(bool on) {
    ReadOnce();
    S().reminder = on ? 1 : 0;
    WriteInt(kReminderKey, S().reminder);
}

void GameOptions::SetMusicVolume(float v) {
    ReadOnce();
    // The clamped value is what gets cached and written, so passing 1.5 stores 1.
    S().music = Clamp01(v);
    WriteFloat(kMusicVolumeKey, S().music);
}

void GameOptions::SetEffectsVolume(float v) {
    ReadOnce();
    S().effects = Clamp01(v);
    WriteFloat(kEffectsVolumeKey, S().effects);
}

bool GameOptions::reducedShake() {
    ReadOnce();
    return S().reducedShake;
}

bool GameOptions::reducedFovPulse() {
    ReadOnce();
    return S().reducedFovPulse;
}

bool GameOptions::leftHanded() {
    ReadOnce();
    return S().leftHanded;
}

void GameOptions::SetReducedShake(bool on) {
    ReadOnce();
    S().reducedShake = on;
    WriteInt(kReducedShakeKey, on ? 1 : 0);
}

void GameOptions::SetReducedFovPulse(bool on) {
    ReadOnce();
    S().reducedFovPulse = on;
    WriteInt(kReducedFovPulseKey, on ? 1 : 0);
}

bool GameOptions::ghost() {
    ReadOnce();
    return S().ghost;
}

void GameOptions::SetGhost(bool on) {
    ReadOnce();
    S().ghost = on;
    WriteInt(kGhostKey, on ? 1 : 0);
}

void GameOptions::SetLeftHanded(bool on) {
    ReadOnce();
    S().leftHanded = on;
    WriteInt(kLeftHandedKey, on ? 1 : 0);
}

int GameOptions::sound() {
    ReadOnce();
    return S().sound;
}

int GameOptions::reminder() {
    ReadOnce();
    return S().reminder;
}

// Reports whether the read has happened without triggering it, unlike the option getters.
bool GameOptions::read() {
    return S().read;
}

// Restores the same defaults that State declares, so a new option needs its default in both
// places. The source is dropped too: the next read uses the engine's Preferences unless one is
// installed again. Stored preferences are not changed.
void GameOptions::Reset() {
    State& s = S();
    s.source.reset();
    s.read = false;
    s.sound = 1;
    s.reminder = 0;
    s.music = 1.0f;
    s.effects = 1.0f;
    s.reducedShake = s.reducedFovPulse = s.leftHanded = s.ghost = false;
}

} // namespace game
