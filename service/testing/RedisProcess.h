#pragma once
// A throw-away redis-server on a free loopback port, without persistence, for tests and
// benchmarks. Stopped (SIGTERM, then waited for) when the object goes.

#include <string>
#include <sys/types.h>

namespace service::testkit {

class RedisProcess {
public:
    /// Whether a redis-server can be found on PATH.
    static bool Available();
    /// Starts it and waits until it answers PING; false (and `error`) when it does not within 5 s.
    bool Start(std::string* error);
    void Stop();
    ~RedisProcess() { Stop(); }

    int Port() const { return port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

private:
    pid_t pid = -1;
    int port = 0;
};

/// A TCP port that was free a moment ago on 127.0.0.1.
int FreeLoopbackPort();

} // namespace service::testkit
