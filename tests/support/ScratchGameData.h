#pragma once
// A data folder of the test's own that links the shipped tables and screens, with an empty save
// folder beside it; both are the game's folders while it lives.

#include "engine/assets/Resources.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace testing_support {

class ScratchGameData {
public:
    ScratchGameData(const std::string& name, const std::filesystem::path& shipped,
                    std::initializer_list<const char*> subfolders)
        : shipped_(shipped),
          dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
        for (const char* sub : subfolders)
            std::filesystem::create_directory_symlink(shipped_ / sub, dir_ / "data" / sub);
        engine::Resources::SetDataDir((dir_ / "data").string());
        engine::Resources::SetSaveDir((dir_ / "save").string());
    }
    ~ScratchGameData() {
        engine::Resources::SetDataDir(shipped_.string());
        std::filesystem::remove_all(dir_);
    }
    ScratchGameData(const ScratchGameData&) = delete;
    ScratchGameData& operator=(const ScratchGameData&) = delete;

private:
    std::filesystem::path shipped_;
    std::filesystem::path dir_;
};

} // namespace testing_support
