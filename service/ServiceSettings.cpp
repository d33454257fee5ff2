/*
 * Turns the command line into complete settings, or returns nothing with a message in error. The
 * option loop runs first and notes whether the id and secret were given. The data directory is
 * settled next because the path of Game.json depends on it, and only then are the id and secret
 * filled in and checked. Both error and help are written without a null check, so the caller must
 * pass valid pointers.
 */
#include "service/ServiceSettings.h"

#include "service/DailyWord.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#ifndef RAILWILD_DEFAULT_DATA_DIR
// A relative path, so it depends on the working directory unless the build defines another.
#define RAILWILD_DEFAULT_DATA_DIR "data"
#endif

namespace service {

// The defaults shown for the host, threads, body size, rate and burst repeat the initializers in
// ServiceSettings, so change both together.
std::string ServiceUsage() {
    return "railwild-service --db FILE --port N [options]\n"
           "  --db FILE              SQLite database (created when missing; WAL files beside it)\n"
           "  --redis HOST:PORT      keep boards and players in Redis instead (then --db is not used)\n"
           "  --port N               TCP port (0 picks a free one and prints it)\n"
           "  --host ADDR            address to listen on (default 127.0.0.1)\n"
           "  --data-dir DIR         game data with Settings/Game.json and Service/dailywords.txt\n"
           "                         (default RAILWILD_DATA_DIR, else the source tree's data/)\n"
           "  --app-id ID            application id (default: RAILWILD_APP_ID, else appId of Game.json)\n"
           "  --daily-word-secret S  daily-word secret, 42 letters and digits (default:\n"
           "                         RAILWILD_DAILY_WORD_SECRET, else dailyWordSecret of Game.json);\n"
           "                         prefer the environment, a command line is visible to other users\n"
           "  --threads N            request threads; each open keep-alive connection holds one (128)\n"
           "  --max-body BYTES       largest request body accepted (4096)\n"
           "  --rate N               requests per second per device id, 0 for no limit (10)\n"
           "  --burst N              requests a device id may make at once (40)\n"
           "  --help                 show this text\n";
}

namespace {

// The whole text must be a number: "80x" fails because parsing stops at the x. Empty text needs
// its own test, since there the end pointer also rests on a terminator. The negated range test
// refuses NaN too, and out is written only on success.
bool ParseNumber(const std::string& text, double low, double high, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

} // namespace

std::optional<ServiceSettings> LoadServiceSettings(int argc, char** argv, std::string* error, bool* help) {
    ServiceSettings s;
    // These record that the option was present, not that it had text: an empty --app-id still
    // blocks the environment and the file, and then fails the check below.
    bool appIdGiven = false, secretGiven = false;
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Tested before the value check because it is the one option that takes no value.
        if (flag == "--help") {
            *help = true;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            *error = "unknown option or missing value: " + flag;
            return std::nullopt;
        }
        // Takes the next argument whatever it looks like, even if it starts with dashes.
        const std::string value = argv[++i];
        double number = 0;
        auto numberIn = [&](double low, double high) {
            if (ParseNumber(value, low, high, number)) return true;
            *error = flag + " wants a number from " + std::to_string(static_cast<long>(low)) + " to " +
                     std::to_string(static_cast<long>(high));
            return false;
        };
        if (flag == "--db") {
            s.db = value;
        } else if (flag == "--redis") {
            s.redis = value;
        } else if (flag == "--host") {
            s.host = value;
        } else if (flag == "--data-dir") {
            s.dataDir = value;
        } else if (flag == "--app-id") {
            s.appId = value;
            appIdGiven = true;
        } else if (flag == "--daily-word-secret") {
            s.dailyWordSecret = value;
            secretGiven = true;
        } else if (flag == "--port") {
            // Zero is allowed here, while the initial -1 stands for a port not given, which is
            // tested after the loop.
            if (!numberIn(0, 65535)) return std::nullopt;
            s.port = static_cast<int>(number);
        } else if (flag == "--threads") {
            if (!numberIn(2, 4096)) return std::nullopt;
            s.threads = static_cast<size_t>(number);
        } else if (flag == "--max-body") {
            if (!numberIn(256, 1 << 20)) return std::nullopt;
            s.maxBodyBytes = static_cast<size_t>(number);
        } else if (flag == "--rate") {
            if (!numberIn(0, 1e6)) return std::nullopt;
            s.ratePerSecond = number;
        } else if (flag == "--burst") {
            if (!numberIn(1, 1e6)) return std::nullopt;
            s.rateBurst = number;
        } else {
            *error = "unknown option: " + flag;
            return std::nullopt;
        }
    }
    if (s.port < 0) {
        *error = "--port is required";
        return std::nullopt;
    }
    if (s.db.empty() && s.redis.empty()) {
        *error = "--db FILE (or --redis HOST:PORT) is required";
        return std::nullopt;
    }
    if (s.dataDir.empty()) {
        const char* env = std::getenv("RAILWILD_DATA_DIR");
        // A variable set to empty text counts as unset.
        s.dataDir = env && *env ? env : RAILWILD_DEFAULT_DATA_DIR;
    }

    // The file first, then the environment over it, then the command line over both.
    const std::string path = s.dataDir + "/Settings/Game.json";
    std::ifstream in(path);
    // With exceptions off, malformed JSON gives a discarded value, which the object test below
    // refuses. A file that can't be opened gives null and is no error, as the id and secret may
    // come from elsewhere.
    const auto settings = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (in && !settings.is_object()) {
        *error = path + " is not a JSON object";
        return std::nullopt;
    }
    // A key that is absent or not a string gives empty text, left for the final checks to report.
    auto fromFile = [&](const char* key) {
        auto it = settings.is_object() ? settings.find(key) : settings.end();
        return settings.is_object() && it != settings.end() && it->is_string() ? it->get<std::string>()
                                                                               : std::string();
    };
    auto pick = [&](bool given, std::string& value, const char* env, const char* key) {
        if (given) return;
        const char* fromEnv = std::getenv(env);
        // For the id, RAILWILD_APP_ID wins over appId in the file, but only when it isn't empty.
        value = fromEnv && *fromEnv ? fromEnv : fromFile(key);
    };
    pick(appIdGiven, s.appId, "RAILWILD_APP_ID", "appId");
    pick(secretGiven, s.dailyWordSecret, "RAILWILD_DAILY_WORD_SECRET", "dailyWordSecret");
    // Checked after all the sources are merged, so the limit of 64 bytes holds wherever the id
    // came from.
    if (s.appId.empty() || s.appId.size() > 64) {
        *error = "no application id: set appId in " + path + ", RAILWILD_APP_ID or --app-id";
        return std::nullopt;
    }
    if (!DailyWord::IsValidSecret(s.dailyWordSecret)) {
        *error = "the daily-word secret (dailyWordSecret in " + path +
                 ", RAILWILD_DAILY_WORD_SECRET or --daily-word-secret) must be 42 ASCII letters and digits";
        return std::nullopt;
    }
    return s;
}

} // namespace service
