#include "game/meta/FileUtil.h"

#include "SaveTestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;
using game::FileUtil;
using savetest::ReadFile;
using savetest::TempSaveDir;

std::vector<uint8_t> Payload(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> Hex(const char* hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

TEST(FileUtil, CopyLayoutMatchesHandBuiltBytes) {
    TempSaveDir dir;
    const std::string base = dir.file("playerdata");
    struct Case {
        std::string salt;
        const char* sha1;
    };
    for (const Case& c : {Case{"", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                          Case{"salt", "f9ea891322cb966530ff146dcc6ab089f670c9eb"}}) {
        SCOPED_TRACE(c.salt);
        ASSERT_TRUE(FileUtil::Save(base, Payload("abc"), c.salt, 0, 0).ok);
        std::vector<uint8_t> expected = {20, 0, 0, 0};
        const auto digest = Hex(c.sha1);
        expected.insert(expected.end(), digest.begin(), digest.end());
        expected.insert(expected.end(), {3, 0, 0, 0, 'a', 'b', 'c'});
        EXPECT_EQ(ReadFile(base), expected);
    }
}

TEST(FileUtil, SlotsRotateTwoAtATime) {
    TempSaveDir dir;
    const std::string base = dir.file("playerdata");
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {2, 3}, {4, 0}, {1, 2}};
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(FileUtil::Save(base, Payload("save" + std::to_string(i)), "k", 1, 5).ok);
        const auto list = FileUtil::ListCandidates(base);
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[0].slot, expected[i].second) << "save " << i;
        EXPECT_EQ(list[1].slot, expected[i].first) << "save " << i;
        EXPECT_EQ(*FileUtil::Load(base, "k"), Payload("save" + std::to_string(i)));
    }
    EXPECT_EQ(FileUtil::ListCandidates(base).size(), 5u);
}

TEST(FileUtil, SkipsCopiesThatFailTheDigest) {
    TempSaveDir dir;
    const std::string base = dir.file("playerdata");
    ASSERT_TRUE(FileUtil::Save(base, Payload("old"), "k", 1, 5).ok); // slots 0, 1
    ASSERT_TRUE(FileUtil::Save(base, Payload("new"), "k", 1, 5).ok); // slots 2, 3

    // Edited outside the game: same length, one payload letter changed, digest left as it was.
    auto edited = ReadFile(base + ".3");
    edited.back() = 'W';
    savetest::WriteFile(base + ".3", edited);
    EXPECT_EQ(*FileUtil::Load(base, "k"), Payload("new")); // the redundant copy in slot 2

    // The same edit with a digest recomputed without the salt is refused as well.
    savetest::WriteFile(base + ".2", savetest::CopyFile("", Payload("neW")));
    EXPECT_EQ(*FileUtil::Load(base, "k"), Payload("old"));

    // A different salt reads nothing.
    std::string error;
    EXPECT_FALSE(FileUtil::Load(base, "other", &error));
    EXPECT_EQ(error, "File is corrupt along with all redundant files");
}

TEST(FileUtil, MissingFileAndBaseNameWithoutSlot) {
    TempSaveDir dir;
    const std::string base = dir.file("playerdata");
    std::string error;
    EXPECT_FALSE(FileUtil::Load(base, "k", &error));
    EXPECT_NE(error.find("File not found"), std::string::npos);

    // A copy named exactly like the base (any case) is read too; unrelated names are not candidates.
    savetest::WriteFile(dir.file("PlayerData"), savetest::CopyFile("k", Payload("plain")));
    savetest::WriteFile(dir.file("playerdata.bak"), savetest::CopyFile("k", Payload("bak")));
    savetest::WriteFile(dir.file("playerdata.7x"), savetest::CopyFile("k", Payload("bad")));
    EXPECT_EQ(*FileUtil::Load(base, "k"), Payload("plain"));
    ASSERT_EQ(FileUtil::ListCandidates(base).size(), 1u);
    EXPECT_EQ(FileUtil::ListCandidates(base)[0].slot, -1);
    // Without a slot number on the newest file the rotation starts at 0.
    ASSERT_TRUE(FileUtil::Save(base, Payload("next"), "k", 1, 5).ok);
    EXPECT_TRUE(fs::exists(base + ".0"));
    EXPECT_TRUE(fs::exists(base + ".1"));
}

TEST(FileUtil, FutureTimestampsAreMovedBackBeforeWriting) {
    TempSaveDir dir;
    const std::string base = dir.file("playerdata");
    ASSERT_TRUE(FileUtil::Save(base, Payload("a"), "k", 1, 5).ok); // 0, 1
    const auto now = fs::file_time_type::clock::now();
    // The device clock was turned back: copies look one hour (slot 1) and 59 minutes (slot 0) ahead.
    fs::last_write_time(base + ".1", now + std::chrono::hours(1));
    fs::last_write_time(base + ".0", now + std::chrono::minutes(59));

    ASSERT_TRUE(FileUtil::Save(base, Payload("b"), "k", 1, 5).ok);
    const auto after = fs::file_time_type::clock::now();
    const auto t1 = fs::last_write_time(base + ".1");
    const auto t0 = fs::last_write_time(base + ".0");
    EXPECT_LE(t1, after - std::chrono::minutes(1) + std::chrono::seconds(1));
    EXPECT_GE(t1, now - std::chrono::minutes(1) - std::chrono::seconds(1));
    EXPECT_EQ(t1 - t0, std::chrono::minutes(1)); // order and spacing kept
    // The rotation continued after slot 1, and the new copies are the newest.
    const auto list = FileUtil::ListCandidates(base);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].slot, 3);
    EXPECT_EQ(list[1].slot, 2);
    EXPECT_EQ(*FileUtil::Load(base, "k"), Payload("b"));
}

TEST(FileUtil, ArgumentErrorsAndFailedWrites) {
    TempSaveDir dir;
    const std::string base = dir.file("playerdata");
    const auto data = Payload("0123456789");
    EXPECT_NE(FileUtil::Save("", &data, 0, -1, "k", 1, 5).error.find("path"), std::string::npos);
    EXPECT_NE(FileUtil::Save(base, nullptr, 0, -1, "k", 1, 5).error.find("data"), std::string::npos);
    EXPECT_NE(FileUtil::Save(base, &data, 11, -1, "k", 1, 5).error.find("offset"), std::string::npos);
    EXPECT_NE(FileUtil::Save(base, &data, -1, -1, "k", 1, 5).error.find("offset"), std::string::npos);
    EXPECT_NE(FileUtil::Save(base, &data, 4, 7, "k", 1, 5).error.find("length"), std::string::npos);
    EXPECT_FALSE(fs::exists(base + ".0"));

    ASSERT_TRUE(FileUtil::Save(base, &data, 4, 3, "k", 1, 5).ok);
    EXPECT_EQ(*FileUtil::Load(base, "k"), Payload("456"));

    // Both targets (2 and 3) are directories: nothing can be written.
    fs::create_directory(base + ".2");
    fs::create_directory(base + ".3");
    const auto failed = FileUtil::Save(base, data, "k", 1, 5);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "All attempts to write failed");
    // One unwritable target out of two is silent.
    fs::remove(base + ".3");
    EXPECT_TRUE(FileUtil::Save(base, data, "k", 1, 5).ok);
    EXPECT_EQ(*FileUtil::Load(base, "k"), data);
}

} // namespace
