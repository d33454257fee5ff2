#pragma once
// The service's command line and settings. The application id and the daily-word secret come from
// the game's settings file, then the environment, then the command line, the later winning; the
// secret's value is never printed.

#include <cstddef>
#include <optional>
#include <string>

namespace service {

struct ServiceSettings {
    std::string db;
    std::string redis;
    std::string host = "127.0.0.1";
    int port = -1;
    std::string dataDir;
    std::string appId;
    std::string dailyWordSecret;
    size_t threads = 128;
    size_t maxBodyBytes = 4096;
    double ratePerSecond = 10;
    double rateBurst = 40;
};

/// The usage text that --help prints.
std::string ServiceUsage();
/// Parses the command line, then fills what it left open from the environment and the settings
/// file. Nothing, with `error` set, on a bad option or setting; `help` set when --help was asked.
std::optional<ServiceSettings> LoadServiceSettings(int argc, char** argv, std::string* error, bool* help);

} // namespace service
