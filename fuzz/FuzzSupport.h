#pragma once
// Fuzz targets feed arbitrary bytes to the table parsers: they must never crash, hang or read out
// of bounds, whatever the text. Logging is silenced so the fuzzer's output stays readable.

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {
inline std::string Text(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEcho(false);
        return true;
    }();
    (void)quiet;
    engine::Log::ClearRecorded();
    return std::string(reinterpret_cast<const char*>(data), size);
}
} // namespace fuzz
