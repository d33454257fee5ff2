#pragma once
// End-to-end tests start the real executable through the shell. Each start has a deadline of its
// own: a game that hangs is killed and its test fails saying so, where ctest's timeout would end
// the whole test binary without a word and lose every other result in it.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace testing_support {

/// Long enough for the slowest start of a test (a minute of game time under the sanitizers), short
/// of ctest's 300 s.
inline constexpr int kGameDeadlineSeconds = 240;

/// Runs `command` (an executable, its arguments and any redirections) and returns std::system's
/// status. Past the deadline the command gets SIGTERM, and SIGKILL five seconds later.
inline int RunGameCommand(const std::string& command, int seconds = kGameDeadlineSeconds) {
    const std::string line = "timeout -k 5 " + std::to_string(seconds) + " " + command;
    const int status = std::system(line.c_str());
    // timeout exits 124 when its SIGTERM ended the command, 137 when SIGKILL had to.
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 137))
        ADD_FAILURE() << "killed after " << seconds << " s without finishing: " << command;
    return status;
}

} // namespace testing_support
