#pragma once
// UTF-8 decoding for text drawing. Malformed input (stray continuation bytes, overlong forms,
// surrogates, truncated sequences) decodes to U+FFFD instead of being dropped or trusted.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr uint32_t kReplacementChar = 0xFFFD;

/// Decodes the code point at `pos` and moves `pos` past it.
uint32_t NextCodePoint(std::string_view s, size_t& pos);
std::vector<uint32_t> DecodeUtf8(std::string_view s);

} // namespace engine
