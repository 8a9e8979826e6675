#include "server/Backend.h"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; i++) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string RandomToken(int bytes) {
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    if (RAND_bytes(raw.data(), bytes) != 1) return "";
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    for (unsigned char c : raw) out += alphabet[c & 63];  // 6 bits a byte
    return out;
}

// ---- config

bool BackendConfig::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    json j = json::parse(in, nullptr, false);
    if (!j.is_object()) {
        error = path + " is not a JSON object";
        return false;
    }
    try {
        auto get = [&](const char* k, auto& v) {
            if (j.contains(k)) v = j.at(k).get<std::remove_reference_t<decltype(v)>>();
        };
        get("utcOffsetMinutes", utcOffsetMinutes);
        get("maintenance", maintenance);
        get("clearData", clearData);
        get("minVersion", minVersion);
        get("httpRetryLimit", httpRetryLimit);
        get("httpTimeout", httpTimeout);
        get("CupReward", CupReward);
        get("CupActive", CupActive);
        get("CupButton", CupButton);
        get("TournamnetDays", TournamnetDays);
        get("TournamentReward", TournamentReward);
        get("CupDateText", CupDateText);
        get("TournamentText", TournamentText);
        get("signInLink", signInLink);
        get("outbox", outbox);
        get("boardRows", boardRows);
        get("fixedUnixTime", fixedUnixTime);
        get("tlsCertificate", tlsCertificate);
        get("tlsKey", tlsKey);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    if (utcOffsetMinutes < -14 * 60 || utcOffsetMinutes > 14 * 60 || boardRows < 1 || boardRows > 1000 ||
        fixedUnixTime < 0 || fixedUnixTime > 253402300799) {
        error = path + ": utcOffsetMinutes, boardRows or fixedUnixTime out of range";
        return false;
    }
    return true;
}

// ---- request checks

namespace {

struct Bad {
    int status;
    std::string why;
};

bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0 || i + more >= s.size() + (more == 0)) return more == 0;
        for (int k = 1; k <= more; k++) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += more + 1;
    }
    return true;
}

size_t Characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

json Body(const httplib::Request& req) {
    json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw Bad{400, "the body must be a JSON object"};
    return j;
}

int IntField(const json& j, const char* k, long long lo, long long hi) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_number_integer()) throw Bad{400, std::string("\"") + k + "\" must be an integer"};
    long long v = it->get<long long>();
    if (v < lo || v > hi) throw Bad{400, std::string("\"") + k + "\" out of range"};
    return static_cast<int>(v);
}

std::string TextField(const json& j, const char* k, size_t maxChars) {
    auto it = j.find(k);
    if (it == j.end() || !it->is_string()) throw Bad{400, std::string("\"") + k + "\" must be a text"};
    std::string v = it->get<std::string>();
    if (!ValidUtf8(v) || Characters(v) > maxChars) throw Bad{400, std::string("\"") + k + "\" too long"};
    return v;
}

void Reply(httplib::Response& res, int status, const ojson& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, ojson::error_handler_t::replace), "application/json; charset=utf-8");
}

std::string ListText(const std::vector<int>& v) { return ojson(v).dump(); }

const char* kConsentPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>zentrovale: sign in</title></head>
<body style="font-family:sans-serif;max-width:28em;margin:3em auto">
<h1>Sign in to zentrovale</h1>
<p>Your account keeps your coins and level on every device.</p>
<form method="post" action="gauth-consent">
<p><label>E-mail<br><input name="email" type="email" required maxlength="100"></label></p>
<p><label>Name<br><input name="name" maxlength="32"></label></p>
<p><button type="submit">Agree and return to the game</button></p>
</form></body></html>
)";

}  // namespace

// ---- the server

// Plain HTTP, or TLS when the config names a certificate and its key.
static std::unique_ptr<httplib::Server> MakeServer(const BackendConfig& c) {
    if (c.tlsCertificate.empty() && c.tlsKey.empty()) return std::make_unique<httplib::Server>();
    return std::make_unique<httplib::SSLServer>(c.tlsCertificate.c_str(), c.tlsKey.c_str());
}

Backend::Backend(std::unique_ptr<Store> s, BackendConfig c)
    : config(std::move(c)), store(std::move(s)), http(MakeServer(config)) {
    clock = [] {
        return static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    };
    if (config.fixedUnixTime > 0) {
        int64_t t = config.fixedUnixTime;
        clock = [t] { return t; };
    }
    Routes();
}

Backend::~Backend() { Stop(); }

int64_t Backend::WeekOf(int64_t t) const {
    int64_t local = t + int64_t(config.utcOffsetMinutes) * 60;
    int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    return days - sinceMonday;
}

std::string Backend::TimeText(int64_t t) const {
    time_t local = static_cast<time_t>(t + int64_t(config.utcOffsetMinutes) * 60);
    std::tm tm{};
    gmtime_r(&local, &tm);
    int off = config.utcOffsetMinutes;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, off < 0 ? '-' : '+', std::abs(off) / 60,
                  std::abs(off) % 60);
    return buf;
}

int Backend::Start(const std::string& host, int wanted) {
    if (!http->is_valid()) return -1;  // a certificate or key that could not be read
    port = wanted == 0 ? http->bind_to_any_port(host) : (http->bind_to_port(host, wanted) ? wanted : -1);
    if (port < 0) return -1;
    thread = std::thread([this] { http->listen_after_bind(); });
    return port;
}

bool Backend::Listen(const std::string& host, int wanted) {
    if (!http->is_valid()) return false;
    port = wanted;
    return http->listen(host, wanted);
}

void Backend::Stop() {
    if (http) http->stop();
    if (thread.joinable()) thread.join();
}

void Backend::Routes() {
    httplib::Server& s = *http;
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(100);
    s.set_payload_max_length(16 * 1024);
    s.set_read_timeout(10, 0);

    // Each handler: checks throw Bad; anything else unexpected is a 500, never a crash.
    using Fn = std::function<void(const httplib::Request&, httplib::Response&)>;
    auto guarded = [](Fn fn) {
        return [fn](const httplib::Request& req, httplib::Response& res) {
            try {
                fn(req, res);
            } catch (const Bad& b) {
                Reply(res, b.status, ojson{{"error", b.why}});
            } catch (const std::exception&) {
                Reply(res, 500, ojson{{"error", "internal"}});
            }
        };
    };
    // The account of the bearer token, or 401.
    auto user = [this](const httplib::Request& req) {
        std::string auth = req.get_header_value("Authorization");
        if (auth.rfind("Bearer ", 0) != 0 || auth.size() < 8 || auth.size() > 200) throw Bad{401, "sign in first"};
        std::string id = store->AccountOfToken(Sha256Hex(auth.substr(7)));
        if (id.empty()) throw Bad{401, "unknown token"};
        return id;
    };
    auto now = [this] { return clock(); };

    s.Post("/api/launch", guarded([this, now](const httplib::Request& req, httplib::Response& res) {
        int version = 0;
        if (!req.body.empty()) version = IntField(Body(req), "version", 0, INT32_MAX);
        ojson out;
        out["time"] = TimeText(now());
        if (config.clearData) out["clearData"] = true;
        out["maintenance"] = config.maintenance;
        out["outdated"] = version < config.minVersion;
        out["httpRetryLimit"] = config.httpRetryLimit;
        out["httpTimeout"] = config.httpTimeout;
        Reply(res, 200, out);
    }));

    s.Post("/api/register", guarded([this](const httplib::Request&, httplib::Response& res) {
        std::string token = RandomToken(32);
        if (token.empty()) throw Bad{503, "no randomness"};
        store->CreateAccount(Sha256Hex(token));
        Reply(res, 201, ojson{{"id_token", token}});
    }));

    s.Get("/api/account", guarded([this, user](const httplib::Request& req, httplib::Response& res) {
        PlayerAccount a;
        if (!store->Load(user(req), a)) throw Bad{404, "no such account"};
        ojson out;
        out["name"] = a.name;
        out["id"] = a.id;
        out["email"] = a.email;
        out["gold"] = a.gold;
        out["level"] = a.level;
        out["phone"] = a.phone;
        Reply(res, 200, out);
    }));

    s.Post("/api/account", guarded([this, user](const httplib::Request& req, httplib::Response& res) {
        PlayerAccount a;
        if (!store->Load(user(req), a)) throw Bad{404, "no such account"};
        json j = Body(req);
        bool any = false;
        if (j.contains("name")) {
            std::string name = TextField(j, "name", 32);
            if (name.empty()) throw Bad{400, "\"name\" is empty"};
            a.name = name;
            any = true;
        }
        if (j.contains("level") || j.contains("gold")) {
            a.level = IntField(j, "level", 0, 100000);
            a.gold = IntField(j, "gold", 0, 2000000000);
            any = true;
        }
        if (!any) throw Bad{400, "nothing to change"};
        store->Save(a);
        Reply(res, 200, ojson::object());
    }));

    s.Get("/api/time", guarded([this, now](const httplib::Request&, httplib::Response& res) {
        Reply(res, 200, ojson{{"time", TimeText(now())}});
    }));

    s.Post("/api/settings/list", guarded([this](const httplib::Request& req, httplib::Response& res) {
        json j = Body(req);
        auto ids = j.find("ids");
        if (ids == j.end() || !ids->is_array() || ids->size() > 32) throw Bad{400, "\"ids\" must be a list"};
        ojson out = ojson::array();
        for (const json& id : *ids) {
            if (!id.is_string()) throw Bad{400, "ids are texts"};
            std::string k = id.get<std::string>();
            ojson value;
            if (k == "CupReward") value = ListText(config.CupReward);
            else if (k == "CupActive") value = config.CupActive;
            else if (k == "CupButton") value = config.CupButton;
            else if (k == "TournamnetDays") value = ListText(config.TournamnetDays);
            else if (k == "TournamentReward") value = ListText(config.TournamentReward);
            else if (k == "CupDateText") value = config.CupDateText;
            else if (k == "TournamentText") value = config.TournamentText;
            else continue;
            out.push_back(ojson{{"id", k}, {"value", value}});
        }
        Reply(res, 200, out);
    }));

    for (const char* board : {"user-weekly", "user-cup"}) {
        std::string b = board;
        bool cup = b == "user-cup";
        s.Post("/api/leaderboards/" + b + "/score",
               guarded([this, user, now, b, cup](const httplib::Request& req, httplib::Response& res) {
                   std::string id = user(req);
                   json j = Body(req);
                   int goal = IntField(j, "goal", 1, 1023);
                   auto r = j.find("record");
                   if (r == j.end() || !r->is_number() || !std::isfinite(r->get<double>()) || r->get<double>() < 0 ||
                       r->get<double>() > 86400) {
                       throw Bad{400, "\"record\" must be seconds"};
                   }
                   if (cup) {
                       PlayerAccount a;
                       if (!store->Load(id, a) || a.phone.empty()) throw Bad{403, "the Cup needs a verified phone"};
                       if (!config.CupActive) throw Bad{403, "the Cup is closed"};
                   }
                   store->Submit(b, WeekOf(now()), id, goal, r->get<double>());
                   Reply(res, 201, ojson::object());
               }));
        s.Get("/api/leaderboard/" + b + "/compound",
              guarded([this, user, now, b](const httplib::Request& req, httplib::Response& res) {
                  std::string id = user(req);
                  int64_t week = WeekOf(now());
                  auto row = [](const BoardRow& r) {
                      return ojson::array({r.id, r.avatar, r.name, r.level, r.goal,
                                           static_cast<int>(std::lround(r.record))});
                  };
                  ojson out;
                  out["board"] = ojson::array();
                  for (const BoardRow& r : store->Top(b, week, config.boardRows)) out["board"].push_back(row(r));
                  BoardRow me;
                  int rank = 0;
                  if (store->Entry(b, week, id, me, rank)) {
                      ojson m = row(me);
                      m.push_back(rank);
                      out["me"] = m;
                  }
                  Reply(res, 200, out);
              }));
        // Last week's prize places. A player on them is told once per week.
        s.Get("/api/leaderboards/" + b + "/top",
              guarded([this, user, now, b, cup](const httplib::Request& req, httplib::Response& res) {
                  std::string id = user(req);
                  int64_t last = WeekOf(now()) - 7;
                  int places = static_cast<int>((cup ? config.CupReward : config.TournamentReward).size());
                  ojson out;
                  out["prize"] = false;
                  out["board"] = ojson::array();
                  bool placed = false;
                  for (const BoardRow& r : store->Top(b, last, places)) {
                      out["board"].push_back(ojson::array({r.id}));
                      placed = placed || r.id == id;
                  }
                  if (placed && store->MarkOnce("prize:" + b + ":" + std::to_string(last) + ":" + id)) {
                      out["prize"] = true;
                  }
                  Reply(res, 200, out);
              }));
    }

    s.Post(R"(/api/account/sendVerifyCode/([^/]+))",
           guarded([this, user, now](const httplib::Request& req, httplib::Response& res) {
               std::string id = user(req);
               std::string phone = req.matches[1];  // already percent-decoded
               bool digits = phone.size() >= 8 && phone.size() <= 15;
               for (char c : phone) digits = digits && c >= '0' && c <= '9';
               if (!digits) throw Bad{400, "a phone number is 8 to 15 digits"};
               if (store->Bump("send:" + id, now(), now() + 600) > 3) throw Bad{429, "too many codes; wait a while"};
               unsigned char r[4];
               RAND_bytes(r, sizeof r);
               unsigned v = (unsigned(r[0]) << 24 | unsigned(r[1]) << 16 | unsigned(r[2]) << 8 | r[3]) % 100000;
               char code[8];
               std::snprintf(code, sizeof code, "%05u", v);
               store->PutSecret("phone:" + id, phone + " " + Sha256Hex(code), now() + 600);
               if (!config.outbox.empty()) {
                   int fd = ::open(config.outbox.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
                   if (fd < 0) throw Bad{503, "cannot send the code"};
                   std::string line = phone + " " + code + "\n";
                   bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
                   ::close(fd);
                   if (!written) throw Bad{503, "cannot send the code"};
               }
               Reply(res, 200, ojson::object());
           }));

    s.Post(R"(/api/account/verifyPhone/([^/]+))",
           guarded([this, user, now](const httplib::Request& req, httplib::Response& res) {
               std::string id = user(req);
               std::string code = req.matches[1];
               if (code.size() > 16) throw Bad{400, "no such code"};
               if (store->Bump("verify:" + id, now(), now() + 600) > 5) throw Bad{429, "too many tries; wait a while"};
               std::string pending = store->TakeSecret("phone:" + id, now(), false);
               size_t sp = pending.find(' ');
               bool ok = sp != std::string::npos && pending.substr(sp + 1) == Sha256Hex(code);
               if (ok) {
                   PlayerAccount a;
                   if (store->Load(id, a)) {
                       a.phone = pending.substr(0, sp);
                       store->Save(a);
                   }
                   store->TakeSecret("phone:" + id, now(), true);
               }
               res.status = 200;
               res.set_content(ok ? "true" : "false", "text/plain; charset=utf-8");
           }));

    s.Get("/api/gauth-consent", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kConsentPage, "text/html; charset=utf-8");
    });

    // The consent stand-in: signs in (or creates) the local account of that e-mail and sends the
    // browser back to the game with a one-time code.
    s.Post("/api/gauth-consent", guarded([this, now](const httplib::Request& req, httplib::Response& res) {
        std::string email = req.get_param_value("email");
        std::string name = req.get_param_value("name");
        size_t at = email.find('@');
        if (at == std::string::npos || at == 0 || at + 1 >= email.size() || email.size() > 100 || !ValidUtf8(email)) {
            throw Bad{400, "an e-mail address, please"};
        }
        if (!ValidUtf8(name) || Characters(name) > 32) throw Bad{400, "a shorter name, please"};
        std::string id = store->AccountOfEmail(email);
        PlayerAccount a;
        if (id.empty()) {
            id = store->CreateAccount(Sha256Hex(RandomToken(32)));
            store->Load(id, a);
            a.email = email;
            if (!name.empty()) a.name = name;
            store->Save(a);
        }
        std::string code = RandomToken(24);
        store->PutSecret("signin:" + Sha256Hex(code), id, now() + 600);
        res.set_redirect(config.signInLink + "?" + code, 302);
    }));

    s.Post("/api/google-authenticate", guarded([this, now](const httplib::Request& req, httplib::Response& res) {
        std::string code = TextField(Body(req), "authCode", 200);
        std::string id = store->TakeSecret("signin:" + Sha256Hex(code), now(), true);
        if (id.empty()) throw Bad{401, "unknown or used sign-in code"};
        std::string token = RandomToken(32);
        store->AddToken(id, Sha256Hex(token));
        Reply(res, 200, ojson{{"id_token", token}});
    }));
}
