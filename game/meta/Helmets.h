#pragma once
// The helmet catalogue: one entry per helmet (texts, model, price, how it is unlocked) and the
// shop's display order. Read once at start-up from "Text/Helm" and "Text/HelmOrder".

#include "engine/core/Enum.h"
#include "game/common/CatalogueTypes.h"

#include <map>
#include <string>
#include <vector>

namespace game {

class Helmets {
public:
    RW_ENUM_NESTED(UnlockType, alwaysUnlocked = 0, free = 1, coins = 2, hiddenUntillUnlocked = 3, keys = 4)

    struct Helm {
        std::string name; ///< language key
        std::string helmModelName;
        int price = 0;
        UnlockType unlockType = UnlockType::coins;
        std::string description; ///< language key
    };

    static inline const char* kResource = "Text/Helm";
    static inline const char* kOrderSuffix = "Order";

    static std::map<HelmType, Helm>& helmData() { return helmData_; }
    static std::vector<HelmType>& helmOrder() { return helmOrder_; }

    /// Reads the helmets, then their order. False, with an empty table, when "Text/Helm" is
    /// missing, empty or not a JSON object. Helmets the order does not name are put at its end.
    static bool Load();
    static bool Parse(const std::string& text, std::map<HelmType, Helm>& out);
    /// The order list; every name must be a helmet of `data`, each once.
    static std::vector<HelmType> ParseOrder(const std::string& text, const std::map<HelmType, Helm>& data);
    static std::string ToJson(const std::map<HelmType, Helm>& data);
    static std::string OrderToJson(const std::vector<HelmType>& order);
    static void Clear();

    static const Helm* Find(HelmType helmet);
    static int count() { return static_cast<int>(helmData_.size()); }

private:
    static inline std::map<HelmType, Helm> helmData_;
    static inline std::vector<HelmType> helmOrder_;
};

} // namespace game
