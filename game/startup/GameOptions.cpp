#include "game/startup/GameOptions.h"

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/platform/Preferences.h"

namespace game {
namespace {
struct State {
    std::shared_ptr<PreferenceSource> source;
    bool read = false;
    int sound = 1;
    int reminder = 0;
};
State& S() {
    static State s;
    static const bool registered = [] {
        engine::RegisterSingletonReset([] { GameOptions::Reset(); });
        return true;
    }();
    (void)registered;
    return s;
}
} // namespace

std::optional<int> MemoryPreferences::GetInt(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void GameOptions::SetPreferenceSource(std::shared_ptr<PreferenceSource> source) {
    S().source = std::move(source);
}

void GameOptions::ReadOnce() {
    State& s = S();
    if (s.read) return;
    s.read = true;
    if (!s.source) {
        // The platform's persistent store (preferences.json in the save directory).
        s.sound = engine::Preferences::GetInt(kSoundKey, 1);
        s.reminder = engine::Preferences::GetInt(kReminderKey, 0);
        return;
    }
    s.sound = s.source->GetInt(kSoundKey).value_or(1);
    s.reminder = s.source->GetInt(kReminderKey).value_or(0);
}

int GameOptions::sound() {
    ReadOnce();
    return S().sound;
}

int GameOptions::reminder() {
    ReadOnce();
    return S().reminder;
}

bool GameOptions::read() {
    return S().read;
}

void GameOptions::Reset() {
    State& s = S();
    s.source.reset();
    s.read = false;
    s.sound = 1;
    s.reminder = 0;
}

} // namespace game
