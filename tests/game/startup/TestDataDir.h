#pragma once
// A throw-away data directory for loader tests: files are written under a fresh temporary folder,
// the resources read from it while the object lives, and every static table starts empty.

#include "support/SceneFixture.h"

#include <string>

namespace testing_support {

class TestDataDir {
public:
    TestDataDir();
    ~TestDataDir();
    TestDataDir(const TestDataDir&) = delete;
    TestDataDir& operator=(const TestDataDir&) = delete;

    /// Writes `text` as resource `path` ("Text/Upgrades" becomes Text/Upgrades.json).
    void Write(const std::string& path, const std::string& text) const;
    /// Copies a resource of the shipped data directory into this one.
    void CopyShipped(const std::string& path) const;
    const std::string& dir() const { return dir_; }
    /// The data directory that was in use before (the shipped data in test runs).
    const std::string& shipped() const { return previous_; }

private:
    std::string dir_;
    std::string previous_;
};

/// A scene fixture whose resources come from a fresh TestDataDir.
class DataDirFixture : public SceneFixture {
protected:
    TestDataDir data;
};

} // namespace testing_support
