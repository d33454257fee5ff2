#pragma once
// The upgrade table: one Upgrade row per power-up kind, read once at start-up from "Text/Upgrades"
// and kept for the life of the process.

#include "game/common/PropType.h"
#include "game/powerups/Upgrade.h"

#include <functional>
#include <map>
#include <string>

namespace game {

class Upgrades {
public:
    static inline const char* kResource = "Text/Upgrades";

    static std::map<PropType, Upgrade>& upgrades() { return upgrades_; }

    /// Reads and parses the table into `upgrades` (replacing it). A missing, empty or non-object
    /// resource leaves the table empty and returns it empty.
    static const std::map<PropType, Upgrade>& Load();
    static const std::map<PropType, Upgrade>& LoadFile() { return Load(); }
    /// Parses a whole table text (the resource's content) into `out`; false when it holds no object.
    static bool ParseTable(const std::string& text, std::map<PropType, Upgrade>& out);
    /// The table as the resource stores it (every row a JSON string).
    static std::string ToJson(const std::map<PropType, Upgrade>& table);
    static void Clear() { upgrades_.clear(); }

    /// The row of a kind, or nullptr when the table has none.
    static const Upgrade* Find(PropType kind);
    /// Row values the profile asks for: 0 when the kind has no row.
    static float GetDuration(PropType kind, int tier);
    static float GetSpeed(PropType kind);
    static float GetLandSpeed(PropType kind);
    static int GetNumberOfTiers(PropType kind);
    static bool IsTiered(PropType kind) { return GetNumberOfTiers(kind) > 0; }

    /// Where getPrice learns the player's current mission set (the profile installs it; until then
    /// the first set, 0, is assumed, as for a new profile).
    static void SetCurrentTaskSetSource(std::function<int()> source) { currentTaskSet_ = std::move(source); }
    static int CurrentTaskSet() { return currentTaskSet_ ? currentTaskSet_() : 0; }

private:
    static inline std::map<PropType, Upgrade> upgrades_;
    static inline std::function<int()> currentTaskSet_;
};

} // namespace game
