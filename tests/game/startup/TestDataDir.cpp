/*
 * Gives a test an empty temporary data directory in place of the shipped one: construction
 * switches Resources over and empties the loaded tables, Write and CopyShipped fill it, and
 * destruction puts the old directory back before deleting the temporary one.
 */
#include "game/startup/TestDataDir.h"

#include "engine/assets/LayerNames.h"
#include "engine/assets/Resources.h"
#include "game/startup/GameData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testing_support {
namespace fs = std::filesystem;

TestDataDir::TestDataDir() : previous_(engine::Resources::DataDir()) {
    std::string tmpl = (fs::temp_directory_path() / "railwild-data-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer itself and returns null on failure, which
    // leaves dir_ empty.
    dir_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    EXPECT_FALSE(dir_.empty()) << "could not create a temporary data directory";
    // Layer names stay as they were; a test that needs its own reloads them.
    engine::Resources::SetDataDir(dir_);
    game::GameData::ClearAll();
}

TestDataDir::~TestDataDir() {
    game::GameData::ClearAll();
    engine::Resources::SetDataDir(previous_);
    // Comes after SetDataDir, so the names are read from the restored directory.
    engine::LayerNames::Reload();
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void TestDataDir::Write(const std::string& path, const std::string& text) const {
    const fs::path file = fs::path(dir_) / (path + ".json");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void TestDataDir::CopyShipped(const std::string& path) const {
    const fs::path from = fs::path(previous_) / (path + ".json");
    const fs::path to = fs::path(dir_) / (path + ".json");
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

} // namespace testing_support
