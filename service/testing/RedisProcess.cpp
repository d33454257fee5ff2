/*
 * Starts a redis-server child process for tests and ends it again. Start takes a port from
 * FreeLoopbackPort, forks, execs the server on that port and polls it with PING until it answers,
 * exits or the deadline passes. The field pid ties Start and Stop together: above zero it names a
 * child that still has to be signalled and reaped, and -1 means there is none.
 */
#include "service/testing/RedisProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace service::testkit {

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool RedisProcess::Available() {
    return std::system("command -v redis-server >/dev/null 2>&1") == 0;
}

bool RedisProcess::Start(std::string* error) {
    port = FreeLoopbackPort();
    const std::string portText = std::to_string(port);
    pid = fork();
    if (pid == 0) {
        // Dies with its parent, so a crashed test leaves no server behind, and keeps quiet.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execlp("redis-server", "redis-server", "--port", portText.c_str(), "--bind", "127.0.0.1", "--save",
               "", "--appendonly", "no", "--daemonize", "no", "--loglevel", "warning", "--logfile", "",
               static_cast<char*>(nullptr));
        // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the parent's polling loop notices the exit.
        _exit(127);
    }
    if (pid < 0) {
        *error = "fork failed";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // A failed connect can still return a context with err set, so both branches free it.
        if (redisContext* c = redisConnect("127.0.0.1", port); c && !c->err) {
            auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
            const bool up = r && r->type == REDIS_REPLY_STATUS;
            freeReplyObject(r);
            redisFree(c);
            if (up) return true;
        } else if (c) {
            redisFree(c);
        }
        int status = 0;
        // WNOHANG returns 0 while the child runs. Once reaped, its id may be reused, so pid is
        // cleared to keep Stop from signalling a stranger.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            *error = "redis-server exited at start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "redis-server did not answer within 5 s";
    Stop();
    return false;
}

void RedisProcess::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

} // namespace service::testkit
