/*
 * Converts a SavePayload to bytes and back. The writer appends to a growing buffer, while the
 * reader moves a position through a span and checks what is left before it takes anything.
 * EncodeSavePayload and DecodeSavePayload must go through the fields in the same order, because
 * the bytes carry no field names or tags.
 */
#include "game/meta/SaveBinary.h"

namespace game {

void SaveBinaryWriter::WriteInt32(int32_t v) {
    // Shifting the unsigned form gives the same bytes on any host: 258 becomes 02 01 00 00.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void SaveBinaryWriter::WriteString(std::string_view s) {
    uint64_t n = s.size();
    // Seven bits at a time, lowest first, with the top bit set while more follow: a length of 300
    // becomes AC 02. The test sits at the end so that an empty string still writes its one zero
    // byte.
    do {
        uint8_t b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        bytes_.push_back(b);
    } while (n);
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

std::optional<int32_t> SaveBinaryReader::ReadInt32() {
    if (remaining() < 4) return std::nullopt;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(u);
}

// On failure the position may already be past some length bytes, so the caller should stop
// reading, as DecodeSavePayload does.
std::optional<std::string> SaveBinaryReader::ReadString() {
    // Lengths are int32-sized: five varint bytes at most, and never more than the bytes left.
    uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts run 0, 7, 14, 21, 28, so a sixth length byte is refused.
        if (shift > 28 || remaining() < 1) return std::nullopt;
        const uint8_t b = bytes_[pos_++];
        n |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
    }
    // Compared in 64 bits, before the length is narrowed or added to the position.
    if (n > INT32_MAX || n > remaining()) return std::nullopt;
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return s;
}

std::vector<uint8_t> EncodeSavePayload(const SavePayload& p) {
    SaveBinaryWriter w;
    w.WriteInt32(p.version);
    w.WriteInt32(static_cast<int32_t>(p.keys.size()));
    for (const auto& [k, v] : p.keys) {
        w.WriteString(k);
        w.WriteString(v);
    }
    // Amounts come before tiers, and the decoder fills them in that order.
    for (const auto* map : {&p.upgradeAmounts, &p.upgradeTiers}) {
        w.WriteInt32(static_cast<int32_t>(map->size()));
        for (const auto& [name, value] : *map) {
            w.WriteString(name);
            w.WriteInt32(value);
        }
    }
    return w.Take();
}

std::optional<SavePayload> DecodeSavePayload(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [error](const char* what) -> std::optional<SavePayload> {
        if (error) *error = what;
        return std::nullopt;
    };
    SaveBinaryReader r(bytes);
    SavePayload p;
    const auto version = r.ReadInt32();
    if (!version) return fail("payload ends before its version");
    p.version = *version;

    const auto count = r.ReadInt32();
    if (!count || *count < 0) return fail("bad key map count");
    // Each entry takes at least two bytes, so a count beyond that is a lie; never reserve for it.
    if (static_cast<size_t>(*count) > r.remaining() / 2) return fail("key map count exceeds the payload");
    for (int32_t i = 0; i < *count; ++i) {
        auto k = r.ReadString();
        if (!k) return fail("key map ends early");
        auto v = r.ReadString();
        if (!v) return fail("key map ends early");
        p.keys.emplace_back(std::move(*k), std::move(*v));
    }
    for (auto* map : {&p.upgradeAmounts, &p.upgradeTiers}) {
        const auto n = r.ReadInt32();
        if (!n || *n < 0) return fail("bad upgrade map count");
        // An entry takes at least five bytes, one for an empty name and four for the value: with
        // 10 bytes left, a count of 3 is refused before the loop.
        if (static_cast<size_t>(*n) > r.remaining() / 5) return fail("upgrade map count exceeds the payload");
        for (int32_t i = 0; i < *n; ++i) {
            auto name = r.ReadString();
            if (!name) return fail("upgrade map ends early");
            const auto value = r.ReadInt32();
            if (!value) return fail("upgrade map ends early");
            map->emplace_back(std::move(*name), *value);
        }
    }
    return p;
}

} // namespace game
