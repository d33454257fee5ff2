/*
 * Keeps one integer per stat in an array indexed by the enum value, and converts the set to and
 * from saved text. Index guards Get, Set and SetChangedHandler, so an out-of-range stat reads as 0
 * and is never written. Parse fills the array directly, so loading calls no handlers.
 */
#include "game/meta/Statistics.h"

#include "engine/core/Log.h"
#include "game/meta/SaveText.h"

namespace game {
namespace {
int Index(Stat s) {
    const int i = static_cast<int>(s);
    return i >= 0 && i < Statistics::kCount ? i : -1;
}
} // namespace

int32_t Statistics::Get(Stat stat) const {
    const int i = Index(stat);
    return i < 0 ? 0 : _values[i];
}

void Statistics::Set(Stat stat, int32_t value) {
    const int i = Index(stat);
    if (i < 0 || _values[i] == value) return;
    _values[i] = value;
    dirty = true;
    if (_statChangedHandlers[i]) _statChangedHandlers[i](stat, value);
}

void Statistics::SetChangedHandler(Stat stat, ChangedHandler handler) {
    const int i = Index(stat);
    if (i >= 0) _statChangedHandlers[i] = std::move(handler);
}

std::string Statistics::ToString() const {
    std::string out;
    for (int i = 0; i < kCount; ++i) {
        if (_values[i] == 0) continue;
        if (!out.empty()) out += ';';
        out += engine::EnumName(static_cast<Stat>(i));
        out += '=';
        out += std::to_string(_values[i]);
    }
    return out;
}

// Stats absent from the text end at 0, and a repeated name keeps its last valid value:
// "Diamond=3;Diamond=5" gives 5.
void Statistics::Parse(std::string_view text) {
    _values.fill(0);
    if (text.empty()) return;
    for (std::string_view item : savetext::Split(text, ';')) {
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        // Without '=', eq is npos and the whole item becomes the name, so the warning below can
        // still show it.
        const std::string_view name = item.substr(0, eq);
        const auto stat = savetext::ParseEnumIgnoreCase<Stat>(name);
        if (!stat) {
            engine::Log::Warning("Unknown int stat ", name);
            continue;
        }
        const auto value =
            eq == std::string_view::npos ? std::nullopt : savetext::ParseInt32(item.substr(eq + 1));
        if (!value) {
            engine::Log::Warning("Stat ", name, " has no integer value");
            continue;
        }
        _values[static_cast<int>(*stat)] = *value;
    }
}

} // namespace game
