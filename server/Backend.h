#pragma once
// The reference backend: every operation the game's backend client speaks, over HTTP on one
// address (put it behind a TLS reverse proxy for real players, or give it a certificate; see the
// README). Requests are
// checked for size, types and ranges; a bad one gets a 4xx. Tokens and codes are random and
// only their SHA-256 is stored.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/Store.h"

namespace httplib {
class Server;
}

struct BackendConfig {
    int utcOffsetMinutes = 0;  // the zone the weeks start in (Monday 00:00 there)
    bool maintenance = false;
    bool clearData = false;
    int minVersion = 0;  // older apps are told they are outdated
    int httpRetryLimit = 2;
    int httpTimeout = 5000;
    // The seven settings.
    std::vector<int> CupReward{500, 300, 200};
    bool CupActive = true;
    bool CupButton = true;
    std::vector<int> TournamnetDays{1, 1, 1, 1, 1, 1};
    std::vector<int> TournamentReward{300, 200, 100};
    std::string CupDateText = "هر هفته، از شنبه تا جمعه";
    std::string TournamentText = "دوشنبه تا شنبه";
    std::string signInLink = "zentrovale://signin";  // the consent page sends the player back here
    std::string outbox;  // verification codes are appended here (the SMS gateway's stand-in)
    int boardRows = 100;
    std::string tlsCertificate;  // PEM files: with both set the server speaks HTTPS itself
    std::string tlsKey;
    int64_t fixedUnixTime = 0;  // a server clock that stands still there (demos, tests); 0: the real one

    // A JSON file with any of the fields above; false with the reason on a bad file.
    bool Load(const std::string& path, std::string& error);
};

class Backend {
public:
    Backend(std::unique_ptr<Store> store, BackendConfig config);
    ~Backend();

    // Listens on host:port (port 0: any free one) on a thread of its own. The bound port, or -1.
    int Start(const std::string& host, int port);
    // Runs on the calling thread until Stop.
    bool Listen(const std::string& host, int port);
    void Stop();
    int Port() const { return port; }

    Store& GetStore() { return *store; }
    BackendConfig config;
    std::function<int64_t()> clock;  // unix seconds; the system clock unless a test sets it

    int64_t WeekOf(int64_t unixSeconds) const;  // the week's Monday, as days since 1970-01-01
    std::string TimeText(int64_t unixSeconds) const;  // ISO 8601 with the zone's offset

private:
    void Routes();

    std::unique_ptr<Store> store;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = -1;
};

// SHA-256 of text, lower-case hex.
std::string Sha256Hex(const std::string& text);
// n random bytes as URL-safe text.
std::string RandomToken(int bytes);
