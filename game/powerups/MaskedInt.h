#pragma once
// A 32-bit count kept in memory in a masked form, as a guard against memory editors that search
// for the displayed score or coin count. The value is stored xor a key drawn per run, beside a
// check word bound to both; a stored pair that does not match reads as 0 and is logged once.

#include <cstdint>
#include <string>

namespace game {

class MaskedInt {
public:
    /// `what` names the value in the tamper log ("score", "coins").
    explicit MaskedInt(std::string what);

    /// Draws a fresh key and stores `value` under it (each run's reset calls it).
    void Rekey(int32_t value = 0);
    void Set(int32_t value);
    /// The value, or 0 when the stored pair does not decode (logged the first time only).
    int32_t Get() const;

    /// Overwrites the stored word as a memory editor would (tests).
    void TamperForTest(uint32_t stored) { stored_ = stored; }

private:
    uint32_t Check(uint32_t plain) const;

    std::string what_;
    uint32_t key_ = 0;
    uint32_t checkKey_ = 0;
    uint32_t stored_ = 0;
    uint32_t check_ = 0;
    mutable bool reported_ = false;
};

} // namespace game
