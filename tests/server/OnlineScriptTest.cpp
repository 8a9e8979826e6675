// The online features through the game's own executable and its script runner, clicked
// through the menu as a player reaches them, against the reference backend on each store: the
// embedded default (no backend given), and zentrovale-server on SQLite and on Redis.
//
// The scripts are tests/server/online/*.txt and check themselves with expect lines (a failed
// one ends the run with exit code 3). The driver stands in for the world outside the game:
// {code} becomes the newest phone code in the server's outbox (the SMS the player reads) and
// {signin} the address the consent page sends the browser back to after agreeing with the
// e-mail of the run (the player signing in in the browser). A line with either waits for the
// output of the line before it, so that line must print (net_wait, opened).

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PrivateRedis.h"
#include "server/RedisStore.h"

namespace fs = std::filesystem;
extern char** environ;

// A child process with its standard input and output on pipes and its errors in a file.
class Child {
public:
    bool Start(const std::vector<std::string>& args, const fs::path& errors) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        bool ok = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        toChild = in[1];
        fromChild = out[0];
        if (!ok) pid = -1;
        return ok;
    }
    ~Child() {
        CloseInput();
        if (fromChild >= 0) close(fromChild);
        if (pid > 0) {
            kill(pid, SIGTERM);
            Wait();
        }
    }
    void Send(const std::string& line) {
        std::string l = line + "\n";
        for (size_t at = 0; at < l.size();) {
            ssize_t n = write(toChild, l.data() + at, l.size() - at);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }
    void CloseInput() {
        if (toChild >= 0) close(toChild);
        toChild = -1;
    }
    // The next line of output; false at its end or after the bound.
    bool ReadLine(std::string& line, double seconds = 60) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fromChild, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(fromChild, buf, sizeof buf);
            if (n <= 0) return false;
            buffer.append(buf, static_cast<size_t>(n));
        }
    }
    int Wait() {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid) pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    std::string buffer;
};

static std::string FileText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// 2026-03-02 12:00:00 UTC, a Monday: the Tournament is open whatever day the test runs on.
static const int64_t kMonday = 1772452800;

class OnlineScript : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);  // a game that ended early: its errors tell why, not a signal
        dir = fs::temp_directory_path() / ("zv-online-" + std::to_string(::getpid()) + "-" + GetParam());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "backend.json") << R"({"fixedUnixTime": )" << kMonday << "}";
        if (GetParam() == "embedded") {
            // the game's own backend reads its settings from the config folder
            fs::create_directories(dir / "first" / "config");
            fs::copy_file(dir / "backend.json", dir / "first" / "config" / "backend.json");
            outbox = dir / "first" / "data" / "phone-outbox.txt";
            return;
        }
        std::string store = "sqlite:" + (dir / "backend.db").string();
        if (GetParam() == "redis") {
            ASSERT_TRUE(SharedRedis().ready);
            store = "redis:" + SharedRedis().socket;
            std::string error;
            auto r = RedisStore::Open(SharedRedis().socket, error);  // other tests' players leave
            ASSERT_TRUE(r) << error;
            r->FlushAll();
        }
        outbox = dir / "outbox.txt";
        ASSERT_TRUE(server.Start({ZV_SERVER_PATH, "--store", store, "--port", "0", "--outbox", outbox.string(),
                                  "--config", (dir / "backend.json").string()},
                                 dir / "server.err"));
        std::string line;
        ASSERT_TRUE(server.ReadLine(line, 30)) << FileText(dir / "server.err");
        size_t at = line.find("http://");
        ASSERT_NE(at, std::string::npos) << line;
        base = line.substr(at);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Starts the game on a script of the repository, in its own data folder.
    void StartGame(Child& game, const std::string& name, const std::string& backend) {
        std::vector<std::string> args = {ZV_RUNNER_PATH, "--script", "-", "--quiet", "--seed", "5", "--data-dir",
                                         (dir / name).string(), "--date", "2026-03-02 12:00:00"};
        if (!backend.empty()) {
            args.push_back("--backend");
            args.push_back(backend);
        }
        ASSERT_TRUE(game.Start(args, dir / (name + ".err")));
    }

    // Plays a script to its end, filling in what the world outside the game provides. The game
    // stays open (its input not closed).
    void Play(Child& game, const std::string& script, const std::string& email, const std::string& errors,
              std::string& consent) {
        std::ifstream in(fs::path(ZV_ONLINE_SCRIPTS) / script);
        ASSERT_TRUE(in) << script;
        std::string text;
        int number = 0, lastPrinted = 0;
        std::string address;  // the backend's, from a print of NetHandler
        std::string last;
        auto waitFor = [&](int line) {
            std::string out;
            while (lastPrinted < line) {
                ASSERT_TRUE(game.ReadLine(out)) << script << ": no output for line " << line << " after\n"
                                                << last.substr(0, 4000) << "\n" << FileText(errors);
                last = out;
                auto j = nlohmann::json::parse(out, nullptr, false);
                if (j.is_discarded() || !j.contains("line")) continue;
                lastPrinted = j["line"].get<int>();
                if (j.value("cmd", "") == "opened" && !j["addresses"].empty()) consent = j["addresses"].back();
                if (j.value("cmd", "") == "print" && j["entity"]["name"] == "NetHandler") {
                    address = j["entity"]["behaviours"][0]["fields"]["ServerAddress"];
                }
            }
        };
        while (std::getline(in, text)) {
            number++;
            if (text.rfind("#! players ", 0) == 0) {
                waitFor(number - 1);
                if (::testing::Test::HasFatalFailure()) return;
                ASSERT_TRUE(OtherPlayers(address, std::stoi(text.substr(11)))) << script << ":" << number << " " << address;
            }
            bool comment = text.find_first_not_of(" \t") != std::string::npos && text[text.find_first_not_of(" \t")] == '#';
            for (const std::string key : {"{code}", "{signin}"}) {
                if (comment) break;
                size_t at = text.find(key);
                if (at == std::string::npos) continue;
                waitFor(number - 1);
                if (::testing::Test::HasFatalFailure()) return;
                std::string value = key == "{code}" ? PhoneCode() : SignInLink(consent, email);
                ASSERT_FALSE(value.empty()) << script << ":" << number << ": nothing for " << key;
                text.replace(at, key.size(), value);
            }
            game.Send(text);
        }
        // played to the end once the answer to one line more has come
        game.Send("scene");
        waitFor(number + 1);
    }
    // Players of other devices, each with a Tournament run this week (more goals than ours).
    static bool OtherPlayers(const std::string& address, int n) {
        size_t host = address.find("://");
        size_t path = host == std::string::npos ? host : address.find('/', host + 3);
        if (path == std::string::npos) return false;
        httplib::Client c(address.substr(0, path));
        for (int i = 0; i < n; i++) {
            auto reg = c.Post("/api/register", "", "text/plain");
            if (!reg || reg->status != 201) return false;
            std::string token = nlohmann::json::parse(reg->body)["id_token"];
            httplib::Headers auth = {{"Authorization", "Bearer " + token}};
            std::string run = "{\"goal\":" + std::to_string(10 + i) + ",\"record\":" + std::to_string(60 + i) + ".0}";
            auto score = c.Post("/api/leaderboards/user-weekly/score", auth, run, "application/json");
            if (!score || (score->status != 200 && score->status != 201)) return false;
        }
        return true;
    }
    std::string PhoneCode() {
        std::istringstream in(FileText(outbox));
        std::string phone, code;
        while (in >> phone >> code) {
        }
        return code;
    }
    static std::string Form(const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += std::isalnum(c) || c == '.' || c == '-' || c == '_' ? std::string(1, static_cast<char>(c)) : hex;
        }
        return out;
    }
    // What the browser does on the consent page: agree, and follow the redirect to the game.
    static std::string SignInLink(const std::string& consent, const std::string& email) {
        // consent: http://127.0.0.1:PORT/api/gauth-consent
        size_t host = consent.find("://");
        size_t path = consent.find('/', host + 3);
        if (host == std::string::npos || path == std::string::npos) return "";
        httplib::Client browser(consent.substr(0, path));
        auto r = browser.Post(consent.substr(path), "email=" + Form(email) + "&name=Sam",
                              "application/x-www-form-urlencoded");
        return r && r->status == 302 ? r->get_header_value("Location") : "";
    }
    std::string Finish(Child& game, const std::string& errors, int& code) {
        game.CloseInput();
        std::string out, all;
        while (game.ReadLine(out)) all = out.substr(0, 4000) + "\n";  // the last printed line tells where it was
        code = game.Wait();
        return all + FileText(errors);
    }

    fs::path dir, outbox;
    Child server;
    std::string base;  // of zentrovale-server; empty for the embedded default
};

TEST_P(OnlineScript, PlayerGoesOnlineThenRecoversTheAccountOnAnotherDevice) {
    Child first;
    StartGame(first, "first", base);
    std::string consent;
    Play(first, "online_play.txt", "sam@example.org", (dir / "first.err").string(), consent);
    if (HasFatalFailure()) return;

    // The same player on a second device: a guest, until the sign-in brings the account back.
    // The first game stays open so that its embedded backend keeps serving.
    Child second;
    std::string backend = base.empty() ? consent.substr(0, consent.find("api/gauth-consent")) : base;
    StartGame(second, "second", backend);
    std::string unused;
    Play(second, "online_recover.txt", "sam@example.org", (dir / "second.err").string(), unused);
    if (HasFatalFailure()) return;
    int code = -1;
    std::string errors = Finish(second, (dir / "second.err").string(), code);
    EXPECT_EQ(code, 0) << errors;
    errors = Finish(first, (dir / "first.err").string(), code);
    EXPECT_EQ(code, 0) << errors;
}

INSTANTIATE_TEST_SUITE_P(Stores, OnlineScript, ::testing::Values("embedded", "sqlite", "redis"));
