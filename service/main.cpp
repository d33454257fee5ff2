// railwild-service: the game's companion web service (weekly leaderboard and daily word).

#include "service/DailyWord.h"
#include "service/LeaderboardServer.h"
#include "service/RedisStore.h"
#include "service/ServiceSettings.h"
#include "service/SqliteStore.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv) {
    std::string error;
    bool help = false;
    const auto settings = service::LoadServiceSettings(argc, argv, &error, &help);
    if (help) {
        std::fputs(service::ServiceUsage().c_str(), stdout);
        return 0;
    }
    if (!settings) {
        std::fprintf(stderr, "railwild-service: %s\n\n%s", error.c_str(), service::ServiceUsage().c_str());
        return 2;
    }

    // SIGINT and SIGTERM are taken by sigwait below, so they must be blocked before any thread
    // starts; a peer that hangs up mid-answer must not kill the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const auto words = service::DailyWord::LoadWords(settings->dataDir + "/Service/dailywords.txt", &error);
    if (!words) {
        std::fprintf(stderr, "railwild-service: %s\n", error.c_str());
        return 1;
    }
    service::DailyWord dailyWord(*words, settings->dailyWordSecret);

    std::unique_ptr<service::ScoreStore> store;
    if (!settings->redis.empty()) {
        if (!settings->db.empty())
            std::fprintf(stderr, "railwild-service: --redis given, --db %s is not used\n",
                         settings->db.c_str());
        store = service::RedisStore::Open(settings->redis, &error);
    } else {
        store = service::SqliteStore::Open(settings->db, &error);
    }
    if (!store || !store->Healthy()) {
        std::fprintf(stderr, "railwild-service: %s\n",
                     error.empty() ? "the store does not answer" : error.c_str());
        return 1;
    }

    service::ServerOptions options;
    options.appId = settings->appId;
    options.threads = settings->threads;
    options.maxBodyBytes = settings->maxBodyBytes;
    options.ratePerSecond = settings->ratePerSecond;
    options.rateBurst = settings->rateBurst;
    service::LeaderboardServer server(*store, dailyWord, options);
    const int port = server.Bind(settings->host, settings->port);
    if (port < 0) {
        std::fprintf(stderr, "railwild-service: cannot listen on %s:%d\n", settings->host.c_str(),
                     settings->port);
        return 1;
    }
    std::printf("railwild-service: listening on http://%s:%d (%s)\n", settings->host.c_str(), port,
                settings->redis.empty() ? ("SQLite " + settings->db).c_str()
                                        : ("Redis " + settings->redis).c_str());
    std::fflush(stdout);

    std::thread listener([&] {
        if (!server.Listen()) std::fprintf(stderr, "railwild-service: the listener stopped\n");
        // Wake the main thread if the listener ended on its own.
        kill(getpid(), SIGTERM);
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    listener.join();
    // The store's destructor finishes the queued writes before the process ends.
    store.reset();
    std::printf("railwild-service: stopped\n");
    return 0;
}
