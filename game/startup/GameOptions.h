#pragma once
// The two player options kept in the preference store, read once per process: the sound switch
// ("OPTION_SOUND", default 1) and the reminder switch ("OPTION_REMINDER_WITH_DEFAULT_OFF",
// default 0). They come from the engine's preference store unless another PreferenceSource is
// installed (tests, tools).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace game {

/// Integer lookups in the persistent key-value preference store.
class PreferenceSource {
public:
    virtual ~PreferenceSource() = default;
    virtual std::optional<int> GetInt(const std::string& key) const = 0;
};

/// A store held in memory (tests, and desktop runs before the platform store is installed).
class MemoryPreferences : public PreferenceSource {
public:
    std::optional<int> GetInt(const std::string& key) const override;
    void SetInt(const std::string& key, int value) { values_[key] = value; }

private:
    std::map<std::string, int> values_;
};

class GameOptions {
public:
    static inline const char* kSoundKey = "OPTION_SOUND";
    static inline const char* kReminderKey = "OPTION_REMINDER_WITH_DEFAULT_OFF";

    /// Installs the store the options are read from; without one, the engine's Preferences.
    static void SetPreferenceSource(std::shared_ptr<PreferenceSource> source);
    /// Reads both options the first time it is called in the process; later calls change nothing.
    static void ReadOnce();
    static int sound();
    static int reminder();
    /// The master volume the sound option asks for: 1 when it is non-zero, else 0.
    static float SoundVolume() { return sound() != 0 ? 1.0f : 0.0f; }
    static bool read();
    /// Forgets what was read (tests).
    static void Reset();
};

} // namespace game
