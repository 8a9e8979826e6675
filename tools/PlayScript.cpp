/*
 * Runs a text script against a booted game, one command per line, and collects the failures. The
 * most recent JSON object the runner printed is kept, and a check line looks up a path in it and
 * compares the value. A bot_part line drives the same game with a stored plan and prints its
 * result through the same output function, so the next check can read it. Other lines go to the
 * runner. A failed check is recorded and the script goes on, while a malformed or refused line
 * ends it with finished still false.
 */
#include "tools/PlayScript.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <sstream>

#include "tools/Bot.h"
#include "ui/UiHandler.h"

using ojson = nlohmann::ordered_json;

namespace {

constexpr uint64_t kPlanSeed = 1;  // the seed the bot pins each part's load with

// The value at a dotted path ("entity.behaviours.0.fields.Mat"), or null when there is none.
const ojson* At(const ojson& line, const std::string& key) {
    // The pointer walks inside the caller's object and nothing is copied, so the result is valid
    // only as long as that object is alive and unchanged.
    const ojson* j = &line;
    std::istringstream parts(key);
    std::string part;
    while (std::getline(parts, part, '.')) {
        // An object is searched by name even when the part is a number. Only arrays treat digits
        // as an index, and the digit test there keeps std::stoul from throwing on other text.
        if (j->is_object()) {
            auto it = j->find(part);
            if (it == j->end()) return nullptr;
            j = &*it;
        } else if (j->is_array() && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos) {
            size_t i = std::stoul(part);
            if (i >= j->size()) return nullptr;
            j = &(*j)[i];
        } else {
            return nullptr;
        }
    }
    return j;
}

// Numbers match within 0.0001, so 30 equals 30.0 and a float's rounding does not fail a check.
// Arrays compare element by element to give nested numbers the same tolerance; arrays of different
// length and objects fall through to exact comparison.
bool Equal(const ojson& a, const ojson& b) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-4;
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); i++) {
            if (!Equal(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

// False with a message when the comparison does not hold or cannot be made.
bool Compare(const ojson& got, const std::string& op, const ojson& want, std::string& why) {
    if (op == "==" || op == "!=") {
        if (Equal(got, want) == (op == "==")) return true;
        why = "is " + got.dump();
        return false;
    }
    if (!got.is_number() || !want.is_number()) {
        why = "is " + got.dump() + ", not a number";
        return false;
    }
    double g = got.get<double>(), w = want.get<double>();
    // An operator that is not known ends up false here, so a mistyped one shows as a failed check.
    bool ok = op == "<" ? g < w : op == "<=" ? g <= w : op == ">" ? g > w : op == ">=" ? g >= w : false;
    if (!ok) why = "is " + got.dump();
    return ok;
}

// Leaves the plan untouched and returns false when the file is missing, is not valid JSON or holds
// null for the part. Level 3, part 1 is looked up as "03.parts.1", with parts counted from 0.
bool StoredPlan(const std::string& file, int level, int part, BotPlan& plan) {
    std::ifstream in(file);
    ojson s = ojson::parse(in, nullptr, false);
    if (!s.is_object() || !s.contains("levels")) return false;
    const ojson* p = At(s["levels"], Bot::LevelScene(level) + ".parts." + std::to_string(part));
    if (!p || !p->is_object()) return false;
    plan.tapInterval = p->value("tapInterval", 0.5f);
    plan.pressAt = p->value("pressAt", 0.0f);
    plan.hold = p->value("hold", 0.05f);
    return true;
}

}  // namespace

PlayOutcome RunPlay(std::istream& script, const Runner::Options& options, const std::string& solutionsFile,
                    bool echo) {
    PlayOutcome result;
    Runner runner(options);
    ojson last;
    // Set before the boot so that no output is missed. Until something is printed, last is null
    // and any check reports its key as missing.
    runner.out = [&](const ojson& j) {
        last = j;
        if (echo) std::printf("%s\n", j.dump().c_str());
    };
    std::string error;
    if (!runner.Boot(error)) {
        result.failures.push_back("boot: " + error);
        return result;
    }
    std::string line;
    for (int n = 1; std::getline(script, line); n++) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        const std::string where = "line " + std::to_string(n) + ": ";
        if (cmd == "check") {
            std::string key, op, rest;
            in >> key >> op;
            // Takes the rest of the line, so a value may contain spaces, as in [1, 2].
            std::getline(in, rest);
            ojson want = ojson::parse(rest, nullptr, false);
            if (key.empty() || op.empty() || want.is_discarded()) {
                result.failures.push_back(where + "check KEY OP VALUE");
                return result;
            }
            const ojson* got = At(last, key);
            // This text stands if the key is not found; Compare replaces it when the value is
            // there but does not fit.
            std::string why = "is missing from " + last.dump();
            if (got && Compare(*got, op, want, why)) result.checks++;
            else result.failures.push_back(where + key + " " + op + rest + ": " + why);
        } else if (cmd == "bot_part") {
            int level = 0, part = -1;
            BotPlan plan;
            if (!(in >> level >> part) || !StoredPlan(solutionsFile, level, part, plan)) {
                result.failures.push_back(where + "bot_part LEVEL PART: no stored plan");
                return result;
            }
            Game& game = runner.GetGame();
            BotAttempt a = Bot::Drive(game, plan, runner.FrameTime());
            // What follows a goal: the next part's load (pinned as the plans' were) or the
            // level's final panel.
            if (a.goal) {
                // The pin must precede the frames below, because the next load happens during
                // them.
                game.PinNextLoadSeed(kPlanSeed);
                int loads = game.scenes.LoadCount();
                UiHandler* ui = UiHandler::instace;
                // Waits at most 600 frames, 10 s at 1/60, so a goal that leads nowhere cannot hang
                // the script.
                for (int i = 0; i < 600 && game.scenes.LoadCount() == loads &&
                                !(ui && (ui->Showing(ui->PanelFinalLevelTrain) || ui->Showing(ui->PanelFinalLevelComp)));
                     i++) {
                    runner.Frames(1);
                    // Fetched again after each frame, since a scene load may replace the handler.
                    ui = UiHandler::instace;
                }
                runner.Frames(1);
            }
            runner.out(ojson{{"line", n}, {"cmd", "bot_part"}, {"level", level}, {"part", part}, {"goal", a.goal},
                             {"outcome", a.outcome}});
        } else if (!runner.Execute(line, error)) {
            result.failures.push_back(where + error);
            return result;
        }
    }
    result.finished = true;
    return result;
}
