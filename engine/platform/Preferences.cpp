/*
 * Keeps a small JSON object in memory and mirrors it to a file in the save directory. The first
 * access of any kind loads the file through Loaded; getters then read memory only, while each
 * setter changes the object and rewrites the whole file. A failed write keeps the new value in
 * memory and sets dirty, which Save uses to try again.
 */
#include "engine/platform/Preferences.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

// doc is always a JSON object, even after a failed load, so lookups need no type check. dirty
// means that the last write failed.
struct Store {
    nlohmann::json doc = nlohmann::json::object();
    bool loaded = false;
    bool dirty = false;
    std::string path;
};

Store& PrefStore() {
    static Store s;
    return s;
}

Store& Loaded() {
    Store& s = PrefStore();
    if (s.loaded) return s;
    // Set before reading, so a missing or broken file is tried and logged once, not on every
    // access.
    s.loaded = true;
    s.dirty = false;
    s.doc = nlohmann::json::object();
    // Worked out on each load, so Reload also picks up a changed save directory.
    s.path = Resources::SaveDir() + "/preferences.json";
    std::ifstream in(s.path, std::ios::binary);
    if (!in) return s; // no file yet: empty store
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad text gives a discarded value, which is tested next.
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("Preferences file ", s.path, " is unreadable; starting with empty preferences");
        return s;
    }
    // Keep only values of the three kinds the store speaks.
    for (auto& [key, value] : doc.items()) {
        if (value.is_number() || value.is_string())
            s.doc[key] = value;
        else
            Log::Warning("Preferences: dropping \"", key, "\" (not a number or text)");
    }
    return s;
}

void Write() {
    Store& s = PrefStore();
    if (WriteFileAtomic(s.path, s.doc.dump(2)))
        s.dirty = false;
    else
        s.dirty = true;
}

// Goes through Loaded first; otherwise the write would replace the file without the keys already
// in it.
template <class V> void Set(std::string_view key, const V& value) {
    Store& s = Loaded();
    s.doc[std::string(key)] = value;
    Write();
}

} // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    // The temporary file sits beside the target because rename can replace a file in one step only
    // within one filesystem.
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        Log::Error("Cannot write ", tmp);
        return false;
    }
    // The data is forced to disk before the rename, so after a power loss the name does not point
    // at unwritten contents.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
                    fsync(fileno(f)) == 0;
    // Closes the file even when writing failed, and a close can itself report a late write error.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        Log::Error("Cannot write ", tmp);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("Cannot replace ", path);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

int Preferences::GetInt(std::string_view key, int fallback) {
    const auto& doc = Loaded().doc;
    auto it = doc.find(std::string(key));
    // A value stored as a float, even 2.0, gives the fallback here, while GetFloat accepts whole
    // numbers too.
    return it != doc.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) {
    const auto& doc = Loaded().doc;
    auto it = doc.find(std::string(key));
    return it != doc.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
    const auto& doc = Loaded().doc;
    auto it = doc.find(std::string(key));
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
    // Every float fits a double exactly, so the same value comes back.
    Set(key, static_cast<double>(value));
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool Preferences::HasKey(std::string_view key) {
    return Loaded().doc.contains(std::string(key));
}

void Preferences::DeleteKey(std::string_view key) {
    Store& s = Loaded();
    // Deleting a key that is not there leaves the file untouched.
    if (s.doc.erase(std::string(key)) > 0) Write();
}

void Preferences::DeleteAll() {
    Store& s = Loaded();
    s.doc = nlohmann::json::object();
    Write();
}

void Preferences::Save() {
    if (Loaded().dirty) Write();
}

std::string Preferences::FilePath() {
    return Loaded().path;
}

void Preferences::Reload() {
    // Only clears the flag; the next access replaces the contents, dropping any change whose write
    // had failed.
    PrefStore().loaded = false;
}

} // namespace engine
