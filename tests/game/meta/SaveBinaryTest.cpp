/*
 * Checks the binary form of a save payload, from exact bytes to hostile input. Known payloads are
 * compared with bytes written out by hand, string prefixes are tested at their size limits, and
 * shortened or false lengths must be refused. Random and mutated payloads then go through the fuzz
 * entry point, which reports whether it accepted them. The random streams have fixed seeds, so a
 * failing input comes up again on the next run.
 */
#include "game/meta/SaveBinary.h"

#include "engine/core/Random.h"
#include "game/meta/PlayerInfo.h"

#include <gtest/gtest.h>

// Declared by hand, so the parameter types must match the definition or the link fails.
bool SaveFuzzOne(const uint8_t* data, size_t size);

namespace {
using game::SavePayload;

TEST(SaveBinary, PayloadLayoutMatchesHandBuiltBytes) {
    SavePayload p;
    p.keys = {{"AmountOfCoins", "12"}};
    p.upgradeAmounts = {{"helmet", 3}};
    p.upgradeTiers = {{"flypack", -2}};
    // Written out so that a format change shows up even when encoder and decoder change together,
    // which a round trip would miss. Integers take four bytes, lowest first: -2 is fe ff ff ff.
    const std::vector<uint8_t> expected = {
        1,  0,   0,   0,                                                                        // version
        1,  0,   0,   0,                                                                        // one key
        13, 'A', 'm', 'o', 'u', 'n', 't', 'O', 'f', 'C', 'o', 'i', 'n',  's',  2,    '1',  '2', //
        1,  0,   0,   0,   6,   'h', 'e', 'l', 'm', 'e', 't', 3,   0,    0,    0,               // amounts
        1,  0,   0,   0,   7,   'f', 'l', 'y', 'p', 'a', 'c', 'k', 0xfe, 0xff, 0xff, 0xff,      // tiers
    };
    EXPECT_EQ(game::EncodeSavePayload(p), expected);
    EXPECT_EQ(*game::DecodeSavePayload(expected), p);
}

TEST(SaveBinary, StringLengthsAreBase128Varints) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    // Each prefix byte carries seven bits, lowest first, with the top bit set while more follow.
    // 300 is 2 * 128 + 44, so it becomes 0x2c | 0x80 = 0xac, then 0x02. 127 and 128 sit on either
    // side of the step to two bytes.
    for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7f}}, Case{128, {0x80, 0x01}},
                          Case{300, {0xac, 0x02}}, Case{16384, {0x80, 0x80, 0x01}}}) {
        game::SaveBinaryWriter w;
        w.WriteString(std::string(c.length, 'x'));
        const auto& b = w.bytes();
        ASSERT_EQ(b.size(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), b.begin())) << c.length;
        game::SaveBinaryReader r(b);
        EXPECT_EQ(r.ReadString()->size(), c.length);
    }
    // Multi-byte UTF-8 counts bytes, not characters.
    game::SaveBinaryWriter w;
    w.WriteString("\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(w.bytes()[0], 5);
}

TEST(SaveBinary, TruncatedOrLyingPayloadsAreRefused) {
    SavePayload p;
    p.keys = {{"DailyWord", "TRAIN"}, {"AmountOfKeys", "5"}};
    p.upgradeAmounts = {{"chest", 1}};
    const auto bytes = game::EncodeSavePayload(p);
    // Stops one short of the full size, so each proper prefix is tried, including one that lacks
    // just the last byte of the empty tiers count.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(game::DecodeSavePayload(part)) << cut;
    }
    // A huge count or string length must not be trusted (nor allocated).
    std::vector<uint8_t> hugeCount = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
    EXPECT_FALSE(game::DecodeSavePayload(hugeCount));
    std::vector<uint8_t> hugeString = {1, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x0f, 'a'};
    EXPECT_FALSE(game::DecodeSavePayload(hugeString));
    std::vector<uint8_t> negative = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    EXPECT_FALSE(game::DecodeSavePayload(negative));
}

// The fuzz target's body run on random bytes and on mutations of a real profile payload: whatever
// comes in, the reader returns (the sanitizer build turns any overrun into a failure).
TEST(SaveBinary, RandomAndCorruptedPayloadsNeverCrashTheProfileReader) {
    engine::RandomStream rng(20240229);
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> junk(static_cast<size_t>(rng.Range(0, 200)));
        for (auto& b : junk)
            b = static_cast<uint8_t>(rng.NextU32());
        // Longer junk may decode by chance, so refusal is demanded below 12 bytes only. The call
        // stands first in the condition and therefore runs for every input.
        EXPECT_FALSE(SaveFuzzOne(junk.data(), junk.size()) &&
                     junk.size() < 12); // too short to hold three counts
    }
    SavePayload p;
    p.keys = {{"AmountOfCoins", "10"},
              {"PendingRewards", "Chest,coins,250,zeno,0,normal,None,_notset,12345,0,"},
              {"CharacterThemesUnlocked", "zeno-1,2;mirra-3"},
              {"HelmetCustomizationData", "springo=springoCoil#True:False:True"},
              {"Stats", "TaskCompleted=4"},
              {"PendingTopRunList", "Ann,1,500,DE;"},
              {"DailyWordExpireTime", "07/04/2021 13:05:09"}};
    p.upgradeAmounts = {{"helmet", 3}};
    p.upgradeTiers = {{"flypack", 1}};
    const auto real = game::EncodeSavePayload(p);
    // Without an accepted starting point, the count of accepted mutants would say nothing.
    ASSERT_TRUE(SaveFuzzOne(real.data(), real.size()));
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        auto m = real;
        const int edits = rng.Range(1, 6);
        for (int e = 0; e < edits; ++e) {
            // Relies on Range leaving out its upper bound; an index equal to the size would be
            // past the end for the overwrite and the erase.
            const size_t at = static_cast<size_t>(rng.Range(0, static_cast<int>(m.size())));
            switch (rng.Range(0, 3)) {
            case 0:
                m[at] = static_cast<uint8_t>(rng.NextU32());
                break;
            case 1:
                m.erase(m.begin() + static_cast<long>(at));
                break;
            default:
                m.insert(m.begin() + static_cast<long>(at), static_cast<uint8_t>(rng.NextU32()));
                break;
            }
            if (m.empty()) break;
        }
        accepted += SaveFuzzOne(m.data(), m.size());
    }
    // Both paths were exercised: some mutants still load (and round-trip), others are refused.
    EXPECT_GT(accepted, 100);
    EXPECT_LT(accepted, 2900);
}

} // namespace
