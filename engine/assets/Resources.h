#pragma once
// Text resources by path under the data directory, and the data and save directories themselves.
// A resource path has no extension: "Text/Upgrades" is data/Text/Upgrades.json.

#include <optional>
#include <string>

namespace engine {

class Resources {
public:
    /// The resource's text, or nullopt when no file exists for it (".json", then ".txt", then as is).
    static std::optional<std::string> LoadText(const std::string& path);
    /// The file a resource path would be read from (empty when none exists).
    static std::string ResolvePath(const std::string& path);
    static bool Exists(const std::string& path) { return !ResolvePath(path).empty(); }

    /// The data directory: --data-dir, else RAILWILD_DATA_DIR, else the build's data folder.
    static const std::string& DataDir();
    static void SetDataDir(std::string dir);
    /// Where saves and preferences live: --save-dir, else RAILWILD_SAVE_DIR, else
    /// $XDG_DATA_HOME/railwild (~/.local/share/railwild). Created on first use.
    static const std::string& SaveDir();
    static void SetSaveDir(std::string dir);
};

} // namespace engine
