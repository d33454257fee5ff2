#pragma once
// One row of the upgrade table: a power-up kind's texts, durations per tier, flight speeds, spawn
// weight and prices. Stored in "Text/Upgrades" as a JSON string per kind.

#include <string>
#include <vector>

namespace game {

class Upgrade {
public:
    std::string name;                  ///< language key of the display name
    std::string nameTwoLines;          ///< the name broken over two lines; used when its text is not empty
    std::string description;           ///< language key
    std::string mysteryBoxDescription; ///< language key, when won from a mystery box
    int numberOfTiers = 0;             ///< 0 for single-use goods; tiers run 0..numberOfTiers-1
    std::vector<float> durations;      ///< seconds of effect, indexed by tier
    float speed = 0.0f;                ///< flight speed (headstart)
    float landSpeed = 0.0f;            ///< ramp advance factor after a headstart
    int spawnProbability = 0;          ///< weight for spawning on the track and in the spring-jump bonus box
    int minimumMeters = 0;
    int coinmagnetRange = 0;
    std::vector<int>
        pricesRaw; ///< index k: base price of reaching tier k (index 1 for single-use goods); empty: none
    int levelPriceMultiplyer = 0; ///< coins added per completed mission set
    std::string iconName;
    int weight = 0;

    /// Parses one row from its JSON text; a text that is not a JSON object gives nothing.
    /// Problems are reported under `file` and `entry`.
    static bool Parse(const std::string& text, Upgrade& out, const std::string& file = "Text/Upgrades",
                      const std::string& entry = "row");
    static Upgrade Parse(const std::string& text);
    /// The row as the table stores it: a JSON object serialised to text, lists joined by "-".
    static std::string ToJson(const Upgrade& upgrade);

    /// `nameTwoLines` unless the key is empty or its text in the string table is, else `name`.
    std::string GetName() const;

    /// pricesRaw[tier] plus levelPriceMultiplyer for each completed mission set (the current set
    /// clamped to the number of story sets). -1 with the warning "Prices is not initialized" when
    /// the row has no prices, -1 for a tier beyond the list.
    int getPrice(int tier) const;
    /// The same with the mission set and the number of story sets given.
    int getPrice(int tier, int currentTaskSet, int storySetCount) const;

    /// Duration at a tier, clamped into the list; 0 when the row has none.
    float GetDuration(int tier) const;
};

} // namespace game
