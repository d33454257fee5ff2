// The one translation unit that holds stb_vorbis: its single-letter macros stay in here.
#include "engine/audio/AudioClip.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_VORBIS_NO_STDIO
#include "stb_vorbis.h"
#pragma GCC diagnostic pop

namespace engine {

// Decodes a whole Ogg Vorbis file held in memory into interleaved 16-bit samples. On failure it
// returns false and leaves all three outputs as they were.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, std::vector<int16_t>& samples, int& channels,
                     int& frequency) {
    // The decoder takes its length as an int, so larger input is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    short* out = nullptr;
    int ch = 0, rate = 0;
    const int frames =
        stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &ch, &rate, &out);
    if (frames < 0 || !out || ch <= 0) {
        std::free(out);
        return false;
    }
    // The decoder counts frames, one sample per channel: 1000 stereo frames give 2000 values. Its
    // buffer comes from malloc, so it is copied out and then released with free.
    samples.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(ch));
    std::free(out);
    channels = ch;
    frequency = rate;
    return true;
}

} // namespace engine
