#pragma once
// The persistent key-value preference store (ints, floats and strings by key), kept as
// "preferences.json" in the save directory. Every change is written at once by atomic replace, so a
// crash never leaves half a file; a corrupt or unreadable file is logged and treated as empty.

#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes now if anything changed since the last write (changes are written at once anyway;
    /// this retries after a failed write).
    static void Save();
    /// The file in use.
    static std::string FilePath();
    /// Drops what is in memory; the next access reads the file again (tests, save-dir changes).
    static void Reload();
};

/// Writes `bytes` to `path` through a temporary file and rename, so readers see the old or the new
/// file, never a mix. Returns false (after logging) on failure.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

} // namespace engine
