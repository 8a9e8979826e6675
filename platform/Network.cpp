#include "platform/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

// A route through an interface other than loopback, from the kernel's routing tables. Empty
// when the tables cannot be read.
static std::optional<bool> HasRoute() {
    bool readable = false;
    for (const char* table : {"/proc/net/route", "/proc/net/ipv6_route"}) {
        std::ifstream in(table);
        if (!in) continue;
        readable = true;
        std::string line;
        bool ipv6 = table[10] == 'i';
        if (!ipv6) std::getline(in, line);  // the IPv4 table's header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<std::string> f;
            for (std::string w; fields >> w;) f.push_back(w);
            // IPv4: Iface Destination Gateway Flags ...; IPv6: ... Flags Device (last)
            std::string device = ipv6 ? (f.empty() ? "" : f.back()) : (f.empty() ? "" : f[0]);
            std::string flags = ipv6 ? (f.size() >= 2 ? f[f.size() - 2] : "0") : (f.size() >= 4 ? f[3] : "0");
            bool up = (std::strtoul(flags.c_str(), nullptr, 16) & 0x1) != 0;  // RTF_UP
            if (up && !device.empty() && device != "lo") return true;
        }
    }
    if (!readable) return std::nullopt;
    return false;
}

static bool InterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        int family = a->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

// Asking the kernel for the interfaces costs tens of microseconds, and behaviours ask every
// frame: the answer is kept for a second.
bool Network::Reachable() const {
    switch (mode) {
        case Mode::Reachable: return true;
        case Mode::Unreachable: return false;
        default: break;
    }
    auto now = std::chrono::steady_clock::now();
    if (!checked || now - checkedAt >= std::chrono::seconds(1)) {
        std::optional<bool> route = HasRoute();
        lastAnswer = route ? *route : InterfaceUp();
        checkedAt = now;
        checked = true;
    }
    return lastAnswer;
}

bool Network::OfflineSetting(const std::string& configDir, Log& log) {
    std::string path = configDir + "/network.json";
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object() || (j.contains("offline") && !j["offline"].is_boolean())) {
        log.Error("network: " + path + " is not {\"offline\": true|false}; the device decides");
        return false;
    }
    return j.value("offline", false);
}
