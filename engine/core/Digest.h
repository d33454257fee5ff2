#pragma once
// SHA-1 in lower-case hexadecimal. Header-only so that the companion service can share it without
// linking the engine; both ends of the daily-word check must hash the same bytes the same way.

#include <openssl/sha.h>
#include <string>
#include <string_view>

namespace engine {

inline std::string Sha1Hex(std::string_view bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(2 * SHA_DIGEST_LENGTH, '0');
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

} // namespace engine
