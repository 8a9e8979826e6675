#include "platform/Permissions.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Paths.h"

Permissions::Permissions(std::string dir, Log& l) : stateDir(std::move(dir)), log(l) { Load(); }

bool Permissions::IsGranted(const std::string& permission) const {
    auto it = states.find(permission);
    return it != states.end() && it->second.answer == "granted";
}

void Permissions::Request(const std::string& permission) {
    State& s = states[permission];
    s.requests++;
    if (policy == Answer::Grant) {
        s.answer = "granted";
    } else if (policy == Answer::Deny) {
        s.answer = "denied";
    }
    Save();
}

int Permissions::RequestCount(const std::string& permission) const {
    auto it = states.find(permission);
    return it == states.end() ? 0 : it->second.requests;
}

void Permissions::Set(const std::string& permission, bool granted) {
    states[permission].answer = granted ? "granted" : "denied";
    Save();
}

void Permissions::Load() {
    std::ifstream in(FilePath());
    if (!in) {
        return;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        log.Info("permissions: " + FilePath() + " is not a JSON object; starting with no answers");
        return;
    }
    for (auto& [name, v] : j.items()) {
        if (!v.is_object()) {
            continue;
        }
        State s;
        if (v.contains("answer") && v["answer"].is_string()) {
            s.answer = v["answer"].get<std::string>();
        }
        if (v.contains("requests") && v["requests"].is_number_integer()) {
            s.requests = v["requests"].get<int>();
        }
        states[name] = s;
    }
}

void Permissions::Save() const {
    if (!MakePrivateDirs(stateDir)) {
        log.Info("permissions: cannot create " + stateDir);
        return;
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [name, s] : states) {
        j[name] = {{"answer", s.answer}, {"requests", s.requests}};
    }
    std::string tmp = FilePath() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out) {
            log.Info("permissions: cannot write " + tmp);
            return;
        }
    }
    std::rename(tmp.c_str(), FilePath().c_str());
}
