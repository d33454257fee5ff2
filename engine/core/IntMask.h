#pragma once
// A 32-bit set with indexed bits (bit i set = member i present).

#include <cstdint>

namespace engine {

struct IntMask {
    int32_t value = 0;

    IntMask() = default;
    explicit IntMask(int32_t v) : value(v) {}

    /// Index outside 0..31 is ignored / reads as unset.
    bool IsSet(int index) const {
        return index >= 0 && index < 32 && (static_cast<uint32_t>(value) >> index) & 1u;
    }
    void Set(int index, bool on = true) {
        if (index < 0 || index >= 32) return;
        uint32_t v = static_cast<uint32_t>(value);
        v = on ? (v | (1u << index)) : (v & ~(1u << index));
        value = static_cast<int32_t>(v);
    }
    void Clear(int index) { Set(index, false); }
    void Reset() { value = 0; }
    /// True when bits 0..count-1 are all set.
    bool AllSet(int count) const {
        for (int i = 0; i < count && i < 32; ++i)
            if (!IsSet(i)) return false;
        return true;
    }
    int CountSet() const {
        int n = 0;
        for (int i = 0; i < 32; ++i)
            n += IsSet(i) ? 1 : 0;
        return n;
    }
    bool operator==(const IntMask&) const = default;
};

} // namespace engine
