/*
 * Stores a payload as one or more self-checking copies and reads back the newest one that is
 * intact. Save wraps the bytes with a salted SHA-1 digest and writes them to the slots that follow
 * the most recent one, so older slots remain as fallbacks. Load walks the copies from newest to
 * oldest and returns the first whose digest matches. File modification times decide the order in
 * both, which is why copies are stamped explicitly and times in the future are pulled back first.
 */
#include "game/meta/FileUtil.h"

#include "game/meta/SaveText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace game {
namespace fs = std::filesystem;

namespace {

// Copies are written with at most this many bytes of payload; anything larger on disk is not ours.
constexpr int64_t kMaxCopyBytes = 64LL * 1024 * 1024;

// Lowest byte first whatever the machine's own order: 20 is written as 20, 0, 0, 0.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
bool GetInt32(const std::vector<uint8_t>& in, size_t& pos, int32_t& v) {
    // pos must not exceed the size, or the unsigned subtraction would wrap. On failure pos and v
    // keep their values.
    if (in.size() - pos < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(in[pos + i]) << (8 * i);
    pos += 4;
    v = static_cast<int32_t>(u);
    return true;
}

// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// where it stopped until all bytes are out.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// One copy: created or truncated, written, stamped, flushed to the device, closed. The explicit
// nanosecond stamp keeps copies written within one coarse kernel tick in their true order, which
// is what the reader and the rotation go by.
bool WriteCopy(const std::string& file, const std::vector<uint8_t>& bytes, struct timespec stamp) {
    // Truncating discards the slot's old content at once. If writing then stops halfway, the torn
    // copy fails its check in DecodeCopy and Load moves on to another. Mode 0600 lets just the
    // owner read and write a newly created file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    if (ok) {
        // Stamped after the data, because writing would change the time again, and before fsync,
        // so that the stamp is flushed along with the data.
        struct timespec times[2] = {stamp, stamp};
        ::futimens(fd, times);
        ok = ::fsync(fd) == 0;
    }
    // Some file systems report a write error as late as close, so that counts as a failed copy
    // too.
    if (::close(fd) != 0) ok = false;
    return ok;
}

// Flushing a file does not ensure that its directory entry has reached the device; for a newly
// created copy this does. It is best effort, and its failure does not undo a save. An empty path
// means the current directory.
void SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<int> SlotSuffix(const std::string& name, const std::string& base) {
    // Requires at least one character after the dot, since all_of below would accept an empty
    // suffix. With base "save.dat", "save.dat.3" gives 3 and "save.dat." gives nothing.
    if (name.size() <= base.size() + 1 || name[base.size()] != '.') return std::nullopt;
    if (!savetext::EqualsIgnoreCase(std::string_view(name).substr(0, base.size()), base)) return std::nullopt;
    const std::string_view digits = std::string_view(name).substr(base.size() + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return savetext::ParseInt32(digits);
}

} // namespace

std::vector<uint8_t> FileUtil::Digest(const std::string& salt, const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The salt is hashed ahead of the data. An empty payload skips its update, as its data pointer
    // may be null.
    const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, salt.data(), salt.size()) == 1 &&
                    (size == 0 || EVP_DigestUpdate(ctx, data, size) == 1) &&
                    EVP_DigestFinal_ex(ctx, out.data(), &len) == 1;
    EVP_MD_CTX_free(ctx);
    // Cut from the largest possible digest to the real 20 bytes, or to nothing if a step failed.
    out.resize(ok ? len : 0);
    return out;
}

// Layout: digest length, digest, payload length, payload, with both lengths as 4-byte integers. A
// payload of 100 bytes takes 4 + 20 + 4 + 100 = 128.
std::vector<uint8_t> FileUtil::EncodeCopy(const std::string& salt, const uint8_t* data, size_t size) {
    const auto digest = Digest(salt, data, size);
    std::vector<uint8_t> out;
    out.reserve(8 + digest.size() + size);
    PutInt32(out, static_cast<int32_t>(digest.size()));
    out.insert(out.end(), digest.begin(), digest.end());
    PutInt32(out, static_cast<int32_t>(size));
    out.insert(out.end(), data, data + size);
    return out;
}

std::optional<std::vector<uint8_t>> FileUtil::DecodeCopy(const std::string& salt,
                                                         const std::vector<uint8_t>& bytes) {
    size_t pos = 0;
    int32_t d = 0, n = 0;
    // A length read from the file is compared with the bytes that remain before it is used, and
    // the sign is tested before the cast to an unsigned type. A truncated or damaged file
    // therefore ends here without reading past the buffer.
    if (!GetInt32(bytes, pos, d) || d < 0 || static_cast<size_t>(d) > bytes.size() - pos) return std::nullopt;
    const std::vector<uint8_t> stored(bytes.begin() + pos, bytes.begin() + pos + d);
    pos += static_cast<size_t>(d);
    if (!GetInt32(bytes, pos, n) || n < 0 || static_cast<size_t>(n) > bytes.size() - pos) return std::nullopt;
    std::vector<uint8_t> payload(bytes.begin() + pos, bytes.begin() + pos + n);
    // The digest is computed again with the caller's salt, so a copy written under a different
    // salt is refused like a damaged one.
    if (Digest(salt, payload.data(), payload.size()) != stored) return std::nullopt;
    return payload;
}

std::vector<FileUtil::Candidate> FileUtil::ListCandidates(const std::string& path) {
    std::vector<Candidate> out;
    const fs::path p(path);
    const std::string base = p.filename().string();
    fs::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // A directory that is missing or can't be read sets ec and leaves the list empty; an error
    // midway ends the scan with what was found so far.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const std::string name = it->path().filename().string();
        Candidate c;
        if (savetext::EqualsIgnoreCase(name, base)) {
            // The plain file without a number counts as slot -1, so a rotation that follows it
            // begins at slot 0.
            c.slot = -1;
        } else if (auto s = SlotSuffix(name, base)) {
            c.slot = *s;
        } else {
            continue;
        }
        c.file = it->path();
        c.lastWrite = fs::last_write_time(c.file, fec);
        // A file whose time can't be read has no place in the order and is left out.
        if (fec) continue;
        out.push_back(std::move(c));
    }
    std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        // Newest first; with equal times the higher slot comes first, which makes the result
        // independent of the directory's order.
        if (a.lastWrite != b.lastWrite) return a.lastWrite > b.lastWrite;
        return a.slot > b.slot;
    });
    return out;
}

// Expects the list newest first. If the clock was set back, existing copies can lie in the future
// and a new save would sort behind them.
std::vector<FileUtil::Candidate> FileUtil::RepairTimestamps(std::vector<Candidate> candidates) {
    if (candidates.empty()) return candidates;
    const auto now = fs::file_time_type::clock::now();
    const auto newest = candidates.front().lastWrite;
    if (newest <= now) return candidates;
    // All copies move by the same amount, which keeps their order and puts the newest one minute
    // before now. If it was 10 minutes ahead, each moves back 11.
    const auto shift = (newest - now) + std::chrono::minutes(1);
    for (Candidate& c : candidates) {
        c.lastWrite -= shift;
        std::error_code ec;
        // A failure to change the file is ignored; the list still carries the shifted time.
        fs::last_write_time(c.file, c.lastWrite, ec);
    }
    return candidates;
}

FileUtil::Result FileUtil::Save(const std::string& path, const std::vector<uint8_t>* data, int offset,
                                int length, const std::string& salt, int redundancy, int slots) {
    if (path.empty()) return {false, "Value cannot be null. (Parameter 'path')"};
    if (!data) return {false, "Value cannot be null. (Parameter 'data')"};
    // An offset equal to the size is allowed and leaves an empty payload.
    if (offset < 0 || static_cast<size_t>(offset) > data->size())
        return {false, "Specified argument was out of the range of valid values. (Parameter 'offset')"};
    const size_t available = data->size() - static_cast<size_t>(offset);
    // -1 stands for everything from offset to the end.
    if (length == -1) length = static_cast<int>(available);
    if (length < 0 || static_cast<size_t>(length) > available)
        return {false, "Specified argument was out of the range of valid values. (Parameter 'length')"};
    if (redundancy < 0) redundancy = 0;

    const std::vector<uint8_t> copy = EncodeCopy(salt, data->data() + offset, static_cast<size_t>(length));

    std::vector<std::string> targets;
    if (slots < 1) {
        targets.push_back(path);
    } else {
        const auto candidates = RepairTimestamps(ListCandidates(path));
        int slot = candidates.empty() ? -1 : candidates.front().slot;
        for (int i = 0; i <= redundancy && i < slots; ++i) {
            // Steps to the next slot and wraps to 0 after the last, also when the newest copy's
            // number lies beyond the present slot count. With 3 slots, redundancy 1 and slot 1
            // newest, this save writes 2 and 0, and the next starts at 1. The limit i < slots
            // keeps a save from writing one slot twice.
            slot = slot + 1 >= slots || slot < -1 ? 0 : slot + 1;
            targets.push_back(SlotPath(path, slot));
        }
    }

    struct timespec last {};
    clock_gettime(CLOCK_REALTIME, &last);
    bool any = false;
    bool first = true;
    for (const std::string& target : targets) {
        struct timespec stamp {};
        clock_gettime(CLOCK_REALTIME, &stamp);
        // If the clock has not moved past the previous copy's stamp, this one gets that stamp plus
        // a nanosecond, so the last copy written is the newest and the next rotation continues
        // after it.
        if (!first &&
            (stamp.tv_sec < last.tv_sec || (stamp.tv_sec == last.tv_sec && stamp.tv_nsec <= last.tv_nsec))) {
            stamp = last;
            // Carries into the seconds: 999999999 plus one becomes 0 in the following second.
            if (++stamp.tv_nsec >= 1'000'000'000) {
                stamp.tv_nsec = 0;
                ++stamp.tv_sec;
            }
        }
        first = false;
        last = stamp;
        // One written copy is enough for success; the others are extra protection.
        if (WriteCopy(target, copy, stamp)) any = true;
    }
    if (!any) return {false, "All attempts to write failed"};
    SyncDirectory(fs::path(path).parent_path());
    return {true, {}};
}

std::optional<std::vector<uint8_t>> FileUtil::Load(const std::string& path, const std::string& salt,
                                                   std::string* error) {
    const auto candidates = ListCandidates(path);
    if (candidates.empty()) {
        if (error) *error = "File not found: " + path;
        return std::nullopt;
    }
    for (const Candidate& c : candidates) {
        std::error_code ec;
        const auto size = fs::file_size(c.file, ec);
        // Checked before the buffer is allocated, so an oversized file costs no memory.
        if (ec || size > static_cast<uintmax_t>(kMaxCopyBytes)) continue;
        std::ifstream in(c.file, std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        // A file that shrank after its size was taken makes the read fail and is passed over.
        if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
            continue;
        // An older copy may be returned when newer ones are damaged, and the caller is not told
        // which one it got.
        if (auto payload = DecodeCopy(salt, bytes)) return payload;
    }
    if (error) *error = "File is corrupt along with all redundant files";
    return std::nullopt;
}

} // namespace game
