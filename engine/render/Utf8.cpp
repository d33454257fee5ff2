/*
 * Decodes UTF-8 one code point at a time. The caller's position moves forward on each call, even
 * over malformed bytes, so the loop over a whole string ends.
 */
#include "engine/render/Utf8.h"

namespace engine {

uint32_t NextCodePoint(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    // Requires pos < s.size(); the caller checks this.
    const uint8_t b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    uint32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        // Smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is rejected
        // as overlong.
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++pos; // continuation byte or invalid lead
        return kReplacementChar;
    }
    for (int k = 1; k < len; ++k) {
        const size_t i = pos + static_cast<size_t>(k);
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) {
            // The offending byte is not consumed: E2 82 41 yields one replacement, then 'A'.
            pos = i; // resynchronise at the byte that broke the sequence
            return kReplacementChar;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    pos += static_cast<size_t>(len);
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementChar;
    return cp;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    // Upper bound, since each code point consumes at least one byte.
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size())
        out.push_back(NextCodePoint(s, pos));
    return out;
}

} // namespace engine
