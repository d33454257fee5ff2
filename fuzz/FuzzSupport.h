#pragma once
// Fuzz targets feed arbitrary bytes to the table parsers: they must never crash, hang or read out
// of bounds, whatever the text. Logging is silenced so the fuzzer's output stays readable.

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {
// One execution's scope. The warnings a parser logs are kept in memory for the run report; they
// are dropped when the input is done, so every execution frees what it allocated. libFuzzer counts
// mallocs and frees per execution and runs a full leak scan of the heap after every one that
// keeps memory: a log that grows across inputs made most executions pay for that scan.
struct Input {
    Input() {
        static const bool quiet = [] {
            engine::Log::SetEcho(false);
            return true;
        }();
        (void)quiet;
        engine::Log::ClearRecorded();
    }
    ~Input() { engine::Log::ClearRecorded(); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
};

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
} // namespace fuzz
