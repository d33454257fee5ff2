#pragma once
// Helpers shared by the save-file tests: a private temporary save directory and hand-built bytes.

#include "engine/assets/Resources.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <openssl/sha.h>
#include <string>
#include <vector>

namespace savetest {

/// A fresh directory that becomes the save directory while it lives.
class TempSaveDir {
public:
    TempSaveDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "railwild-save-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
        engine::Resources::SetSaveDir(path_);
    }
    ~TempSaveDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        engine::Resources::SetSaveDir("");
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Little-endian int32 and varint-length strings, written out by hand (independent of the game's writer).
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        b.insert(b.end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
        return *this;
    }
    Bytes& str(const std::string& s) {
        size_t n = s.size();
        while (n >= 0x80) {
            b.push_back(uint8_t(n | 0x80));
            n >>= 7;
        }
        b.push_back(uint8_t(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& r) {
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
};

/// A complete copy file around `payload`, digest computed with OpenSSL's one-shot SHA-1.
inline std::vector<uint8_t> CopyFile(const std::string& salt, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> in(salt.begin(), salt.end());
    in.insert(in.end(), payload.begin(), payload.end());
    uint8_t d[SHA_DIGEST_LENGTH];
    SHA1(in.data(), in.size(), d);
    Bytes out;
    out.i32(SHA_DIGEST_LENGTH)
        .raw(std::vector<uint8_t>(d, d + SHA_DIGEST_LENGTH))
        .i32(int32_t(payload.size()))
        .raw(payload);
    return out.b;
}

} // namespace savetest
