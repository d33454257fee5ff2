#pragma once
// The profile's payload, the bytes inside each save copy:
//   int32 version (1) | int32 n, n x (string key, string value) | upgradeAmounts | upgradeTiers
// where each upgrade map is int32 n, n x (string PropType name, int32 count), integers are
// little-endian and a string is its UTF-8 length as an unsigned base-128 varint, then the bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace game {

struct SavePayload {
    int32_t version = 1;
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::pair<std::string, int32_t>> upgradeAmounts;
    std::vector<std::pair<std::string, int32_t>> upgradeTiers;

    bool operator==(const SavePayload&) const = default;
};

class SaveBinaryWriter {
public:
    static constexpr size_t kInitialCapacity = 8192;
    SaveBinaryWriter() { bytes_.reserve(kInitialCapacity); }

    void WriteInt32(int32_t v);
    void WriteString(std::string_view s);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

/// Reads from a byte span without ever going past its end; every read reports failure instead.
class SaveBinaryReader {
public:
    explicit SaveBinaryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::optional<int32_t> ReadInt32();
    std::optional<std::string> ReadString();
    size_t remaining() const { return bytes_.size() - pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

std::vector<uint8_t> EncodeSavePayload(const SavePayload& payload);
/// nullopt for a truncated payload or a negative count; `error` (optional) says what was wrong.
std::optional<SavePayload> DecodeSavePayload(std::span<const uint8_t> bytes, std::string* error = nullptr);

} // namespace game
