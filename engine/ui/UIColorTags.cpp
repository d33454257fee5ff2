/*
 * Splits tagged text into plain text and colour runs in one left-to-right pass, using
 * ParseHexColor to decide whether a bracket is a colour tag.
 */
#include "engine/ui/UIColorTags.h"

namespace engine {

std::optional<Color> ParseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : hex) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    if (hex.size() == 6) return Hex(v);
    // With eight digits the low byte is alpha: ff000080 gives colour ff0000 and alpha 128 / 255,
    // about 0.5.
    return Hex(v >> 8, static_cast<float>(v & 0xff) / 255.0f);
}

TaggedText ParseColorTags(std::string_view text) {
    TaggedText out;
    out.text.reserve(text.size());
    // The bottom entry, no colour, is never popped, so back() stays valid and a surplus [-] merely
    // vanishes from the text.
    std::vector<std::optional<Color>> stack{std::nullopt};
    out.runs.push_back({0, std::nullopt});
    auto startRun = [&](std::optional<Color> c) {
        // Adjacent tags share an offset; overwriting the run keeps the starts strictly increasing.
        if (out.runs.back().start == out.text.size())
            out.runs.back().color = c;
        else
            out.runs.push_back({out.text.size(), c});
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            const size_t close = text.find(']', i);
            if (close != std::string_view::npos) {
                const std::string_view inner = text.substr(i + 1, close - i - 1);
                if (inner == "-") {
                    if (stack.size() > 1) stack.pop_back();
                    startRun(stack.back());
                    i = close + 1;
                    continue;
                }
                if (auto c = ParseHexColor(inner)) {
                    stack.push_back(c);
                    startRun(c);
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only this one character is taken as text, so in "[[ff0000]" the second bracket still
        // opens a tag.
        out.text.push_back(text[i]);
        ++i;
    }
    return out;
}

} // namespace engine
