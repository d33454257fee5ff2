// libFuzzer entry for the profile's payload reader: the binary layout, the key map and every text
// decoder behind it. Linked into the test binary as well, where the robustness test feeds it.
// Building the fuzzer itself is described in docs/save-format.md.

#include "engine/core/Log.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/SaveBinary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Applies the bytes as a saved payload and checks what any load must leave behind. Returns whether
// the payload was accepted; a broken invariant aborts, which the fuzzer reports as a crash.
bool SaveFuzzOne(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    (void)game::DecodeSavePayload(bytes);
    game::PlayerInfo profile{game::PlayerInfo::NoLoad{}};
    const bool applied = profile.ApplyPayload(bytes);
    if (!applied) return false;
    if (profile.amountOfCoins() < 0 || profile.amountOfKeys() < 0 ||
        profile.collectedCharacterTokens().size() != 14 || profile.achievementProgress().size() != 41)
        std::abort();
    // What was accepted must save and load back to the same bytes.
    const auto saved = profile.BuildPayload();
    game::PlayerInfo again{game::PlayerInfo::NoLoad{}};
    if (!again.ApplyPayload(saved) || again.BuildPayload() != saved) std::abort();
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEcho(false);
        return true;
    }();
    (void)quiet;
    SaveFuzzOne(data, size);
    return 0;
}
