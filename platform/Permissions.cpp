/*
 * Keeps an answer and a request count for each permission name in a map, mirrored in a JSON file.
 * The constructor loads the file once; Request and Set change one entry and then write the whole
 * map out again. Trouble reading or writing is logged, and the answers in memory stay in use.
 */
#include "platform/Permissions.h"

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Text.h"

Permissions::Permissions(std::string dir, Log& l) : stateDir(std::move(dir)), log(l) { Load(); }

bool Permissions::IsGranted(const std::string& permission) const {
    auto it = states.find(permission);
    return it != states.end() && it->second.answer == "granted";
}

void Permissions::Request(const std::string& permission) {
    // Such a name could not be stored in JSON unchanged, so it would come back as a different one.
    if (!IsValidUtf8(permission)) return log.Info("permissions: a request for a name that is not UTF-8 ignored");
    // Creates the entry on a first request. Under Answer::None only the count rises and an earlier
    // answer stands.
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
    if (!IsValidUtf8(permission)) return log.Info("permissions: a name that is not UTF-8 ignored");
    states[permission].answer = granted ? "granted" : "denied";
    Save();
}

void Permissions::Load() {
    std::string text, why;
    ReadResult read = ReadRegularFile(FilePath(), text, why, 1 << 20);
    // No file yet is the normal first run, so nothing is logged.
    if (read == ReadResult::Missing) return;
    if (read == ReadResult::Failed) {
        log.Info("permissions: cannot read " + FilePath() + " (" + why + "); starting with no answers");
        return;
    }
    // With exceptions off, a syntax error yields a discarded value, which is no object either, so
    // both cases take the branch below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        // Set aside now, because the next Save replaces whatever is at this path.
        std::string aside = SetAsideCorrupt(FilePath());
        log.Info("permissions: " + FilePath() + " is not a JSON object; " +
                 (aside.empty() ? std::string("left in place") : "kept as " + aside) + "; starting with no answers");
        return;
    }
    for (auto& [name, v] : j.items()) {
        if (!v.is_object()) {
            continue;
        }
        // A field that is absent or of the wrong type keeps its default: {"answer": 5, "requests":
        // 2} loads as "" and 2.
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
    std::string why;
    // The replace handler substitutes bad UTF-8, where dump's default would throw.
    if (!WriteFileReplacing(FilePath(), j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n", why)) {
        log.Info("permissions: " + why);
    }
}
