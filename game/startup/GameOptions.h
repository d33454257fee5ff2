#pragma once
// The player options kept in the preference store, read once per process: the sound switch
// ("OPTION_SOUND", default 1), the reminder switch ("OPTION_REMINDER_WITH_DEFAULT_OFF",
// default 0) and the music and effects volumes ("OPTION_MUSIC_VOLUME", "OPTION_EFFECTS_VOLUME",
// 0..1, default 1), and the comfort switches ("OPTION_REDUCED_SHAKE", "OPTION_REDUCED_FOV_PULSE",
// "OPTION_LEFT_HANDED", default 0). They come from the engine's preference store unless another
// PreferenceSource is installed (tests, tools); changes are written back at once.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace game {

/// Lookups and writes in the persistent key-value preference store.
class PreferenceSource {
public:
    virtual ~PreferenceSource() = default;
    virtual std::optional<int> GetInt(const std::string& key) const = 0;
    virtual std::optional<float> GetFloat(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
};

/// A store held in memory (tests, and desktop runs before the platform store is installed).
class MemoryPreferences : public PreferenceSource {
public:
    std::optional<int> GetInt(const std::string& key) const override;
    std::optional<float> GetFloat(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override { ints_[key] = value; }
    void SetFloat(const std::string& key, float value) override { floats_[key] = value; }

private:
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
};

class GameOptions {
public:
    static inline const char* kSoundKey = "OPTION_SOUND";
    static inline const char* kReminderKey = "OPTION_REMINDER_WITH_DEFAULT_OFF";
    static inline const char* kMusicVolumeKey = "OPTION_MUSIC_VOLUME";
    static inline const char* kEffectsVolumeKey = "OPTION_EFFECTS_VOLUME";
    static inline const char* kReducedShakeKey = "OPTION_REDUCED_SHAKE";
    static inline const char* kReducedFovPulseKey = "OPTION_REDUCED_FOV_PULSE";
    static inline const char* kLeftHandedKey = "OPTION_LEFT_HANDED";
    static inline const char* kGhostKey = "OPTION_GHOST";

    /// Installs the store the options are read from; without one, the engine's Preferences.
    static void SetPreferenceSource(std::shared_ptr<PreferenceSource> source);
    /// Reads both options the first time it is called in the process; later calls change nothing.
    static void ReadOnce();
    static int sound();
    static int reminder();
    /// 0..1, scales the music on top of its own levels.
    static float musicVolume();
    /// 0..1, scales every effect, loop and jingle.
    static float effectsVolume();
    /// Gentler camera: smaller shakes, smaller field-of-view pulses.
    static bool reducedShake();
    static bool reducedFovPulse();
    /// The HUD mirrored for the left thumb.
    static bool leftHanded();
    /// The best run's runner shown beside the player's (off unless asked for).
    static bool ghost();
    /// Each stores the value and writes it to the store (1 or 0 for the switches).
    static void SetSound(bool on);
    static void SetReminder(bool on);
    static void SetMusicVolume(float v);
    static void SetEffectsVolume(float v);
    static void SetReducedShake(bool on);
    static void SetReducedFovPulse(bool on);
    static void SetLeftHanded(bool on);
    static void SetGhost(bool on);
    /// The master volume the sound option asks for: 1 when it is non-zero, else 0.
    static float SoundVolume() { return sound() != 0 ? 1.0f : 0.0f; }
    static bool read();
    /// Forgets what was read (tests).
    static void Reset();
};

} // namespace game
