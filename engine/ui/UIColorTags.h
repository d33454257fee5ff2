#pragma once
// Colour tags inside label texts: "[ff0000]red[-] plain". "[rrggbb]" or "[rrggbbaa]" starts a
// colour, "[-]" returns to the one before it (tags nest). Anything else in brackets is text.

#include "engine/render/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ColorRun {
    size_t start = 0;             ///< byte offset in the stripped text
    std::optional<Color> color{}; ///< none: the label's own colour
};

struct TaggedText {
    std::string text;           ///< the text without its tags
    std::vector<ColorRun> runs; ///< ordered by start; the first starts at 0
};

TaggedText ParseColorTags(std::string_view text);
/// Colour of a "rrggbb" / "rrggbbaa" hex string (no '#'), or nothing.
std::optional<Color> ParseHexColor(std::string_view hex);

} // namespace engine
