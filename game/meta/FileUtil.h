#pragma once
// Rotating, digest-guarded copies of one file. Each copy is
//   int32 D (20) | D bytes SHA-1(salt UTF-8 bytes + payload) | int32 N | N bytes payload
// with little-endian integers, stored as "<base>.<slot>". A save writes the slots that follow the
// newest copy, so the copies of the last good saves are never the ones being written; a load takes
// the newest copy whose digest matches and skips torn or edited ones.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {

class FileUtil {
public:
    struct Result {
        bool ok = false;
        std::string error;
    };

    struct Candidate {
        std::filesystem::path file;
        int slot = -1; ///< -1 for the base name without a slot number
        std::filesystem::file_time_type lastWrite{};
    };

    /// Writes `length` bytes of `data` from `offset` (length -1: to the end) to redundancy + 1 slots
    /// following the newest copy. With `slots` < 1 and no redundancy the single target is `path`
    /// itself. `data` may be null only to be refused.
    static Result Save(const std::string& path, const std::vector<uint8_t>* data, int offset, int length,
                       const std::string& salt, int redundancy, int slots);
    static Result Save(const std::string& path, const std::vector<uint8_t>& data, const std::string& salt,
                       int redundancy, int slots) {
        return Save(path, &data, 0, -1, salt, redundancy, slots);
    }

    /// The payload of the newest copy whose digest matches. On failure `error` (optional) holds
    /// "File not found: ..." (no copy at all) or "File is corrupt along with all redundant files".
    static std::optional<std::vector<uint8_t>> Load(const std::string& path, const std::string& salt,
                                                    std::string* error = nullptr);

    /// Files named like `path`'s file name (ignoring case) alone or followed by "." and a slot number,
    /// in the same directory, newest first.
    static std::vector<Candidate> ListCandidates(const std::string& path);

    /// If the newest candidate's last write lies in the future (the device clock was turned back),
    /// moves every candidate back by (newest - now + 1 minute), keeping their order. Returns the
    /// candidates as they are afterwards.
    static std::vector<Candidate> RepairTimestamps(std::vector<Candidate> candidates);

    /// SHA-1 over the salt's bytes followed by the payload's.
    static std::vector<uint8_t> Digest(const std::string& salt, const uint8_t* data, size_t size);

    /// The bytes of one copy, as written to disk.
    static std::vector<uint8_t> EncodeCopy(const std::string& salt, const uint8_t* data, size_t size);
    /// The payload of one copy's bytes if its digest matches, else nullopt.
    static std::optional<std::vector<uint8_t>> DecodeCopy(const std::string& salt,
                                                          const std::vector<uint8_t>& bytes);

    static std::string SlotPath(const std::string& path, int slot) {
        return path + "." + std::to_string(slot);
    }
};

} // namespace game
