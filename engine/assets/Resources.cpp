/*
 * Finds the data and save directories and turns resource paths into files and text. Both
 * directories sit in one function-local static, are worked out on first request and then kept
 * until a setter replaces them. LoadText goes through ResolvePath, which builds on DataDir, so a
 * new data directory affects only the reads made after it.
 */
#include "engine/assets/Resources.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#ifndef RAILWILD_DEFAULT_DATA_DIR
#define RAILWILD_DEFAULT_DATA_DIR "data"
#endif

namespace engine {
namespace fs = std::filesystem;
namespace {
// An empty string means the directory has not been chosen yet, so setting an empty one brings the
// environment lookup back.
struct Dirs {
    std::string data;
    std::string save;
    bool saveMade = false;
};
Dirs& TheDirs() {
    static Dirs d;
    return d;
}
std::string FromEnv(const char* name) {
    // A variable that is set but empty counts as unset, so the fallbacks still apply.
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}
} // namespace

const std::string& Resources::DataDir() {
    Dirs& d = TheDirs();
    if (d.data.empty()) {
        d.data = FromEnv("RAILWILD_DATA_DIR");
        if (d.data.empty()) d.data = RAILWILD_DEFAULT_DATA_DIR;
    }
    return d.data;
}

void Resources::SetDataDir(std::string dir) {
    TheDirs().data = std::move(dir);
}

const std::string& Resources::SaveDir() {
    Dirs& d = TheDirs();
    if (d.save.empty()) {
        d.save = FromEnv("RAILWILD_SAVE_DIR");
        if (d.save.empty()) {
            std::string base = FromEnv("XDG_DATA_HOME");
            if (base.empty()) {
                const std::string home = FromEnv("HOME");
                base = home.empty() ? std::string(".") : home + "/.local/share";
            }
            d.save = base + "/railwild";
        }
    }
    if (!d.saveMade) {
        std::error_code ec;
        fs::create_directories(d.save, ec);
        if (ec) Log::Error("Cannot create the save directory ", d.save, ": ", ec.message());
        // Set even after a failure, so the error is logged once and not on each call; SetSaveDir
        // clears it so that a new directory gets made.
        d.saveMade = true;
    }
    return d.save;
}

void Resources::SetSaveDir(std::string dir) {
    TheDirs().save = std::move(dir);
    TheDirs().saveMade = false;
}

std::string Resources::ResolvePath(const std::string& path) {
    // Resource paths come from our own data, but keep them inside the data directory anyway.
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') return {};
    const std::string base = DataDir() + "/" + path;
    // The first regular file wins: with both Upgrades.json and Upgrades.txt present, the .json is
    // read. A directory of that name is passed over.
    for (const char* ext : {".json", ".txt", ""}) {
        std::error_code ec;
        const std::string candidate = base + ext;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    const std::string file = ResolvePath(path);
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace engine
