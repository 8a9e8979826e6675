// zentrovale-bot: plays the levels through the player's input.
//   zentrovale-bot solve [--levels A-B]        finds a scoring plan for every part and writes
//                                               content/solutions.json
//   zentrovale-bot tournament                  the same for every part of the Tournament's pools:
//                                               content/tournament_solutions.json
//   zentrovale-bot difficulty [--samples N] [--levels A-B] [--out FILE] [--quick]
//                                               the share of sampled timings that score, per part
//                                               (--quick: with the first dribble of the search
//                                               instead of a solved plan's, for fast tuning runs;
//                                               --verbose: print every attempt as the demo does)
//   zentrovale-bot demo [--levels A-B]          plays and prints every attempt
//   zentrovale-bot play SCRIPT [--seed N]       runs a play (tools/plays/): prints every line
//                                               and the checks that failed; exit code 1 if any

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Game.h"
#include "platform/Paths.h"
#include "startup/GameBehaviours.h"
#include "tools/Bot.h"
#include "tools/PlayScript.h"


namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

// The abilities a level is meant to be won with, as its scene file states.
static void LevelAbilities(const std::string& contentDir, int level, int& force, int& cut) {
    // Both stay 0 if the scene file is missing, is malformed or does not state them.
    force = cut = 0;
    std::ifstream in(contentDir + "/scenes/" + Bot::LevelScene(level) + ".json");
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("meta") && j["meta"].is_object()) {
        force = j["meta"].value("forceLevel", 0);
        cut = j["meta"].value("cutLevel", 0);
    }
}

// Every part of the Tournament's pools, solved at the abilities its pool is meant for (easy at
// Force and Cut 0, medium at 2, hard at 4): content/tournament_solutions.json.
static int SolveTournament(const std::string& contentDir, const fs::path& work, const std::string& out) {
    std::ifstream in(contentDir + "/scenes/Tournament.json");
    ojson scene = ojson::parse(in, nullptr, false);
    // Stays null unless the entity is found, which the is_object test below turns into an error
    // exit.
    ojson fields;
    if (scene.is_object() && scene["entities"].is_array()) {
        for (const auto& e : scene["entities"]) {
            // Relies on the part loader being the first behaviour of that entity in the scene
            // file.
            if (e.value("name", "") == "Tournament") fields = e["behaviours"][0]["fields"];
        }
    }
    if (!fields.is_object()) {
        std::fprintf(stderr, "zentrovale-bot: no part loader in the Tournament scene\n");
        return 2;
    }
    ojson parts = ojson::object();
    bool allSolved = true;
    const char* pools[] = {"EasyParts", "MediumParts", "HardParts"};
    for (int d = 0; d < 3; d++) {
        BotSetup setup;
        setup.contentDir = contentDir;
        setup.workDir = work.string();
        setup.forceLevel = setup.cutLevel = 2 * d;
        // The bot keeps its own copy of the setup, so each pool gets a new bot with that pool's
        // abilities.
        Bot bot(setup);
        for (const auto& name : fields[pools[d]]) {
            int attempts = 0;
            std::optional<BotPlan> plan = bot.SolveTournamentPart(name.get<std::string>(), &attempts);
            if (!plan) {
                // One unsolved part does not stop the run: it is left out of the file, the others
                // are still solved, and the exit code becomes 1.
                allSolved = false;
                std::fprintf(stderr, "%s: no scoring plan found in %d attempts\n", name.get<std::string>().c_str(), attempts);
                continue;
            }
            std::printf("%s: %s (%d attempts)\n", name.get<std::string>().c_str(), plan->ToString().c_str(), attempts);
            parts[name.get<std::string>()] = {{"forceLevel", setup.forceLevel}, {"cutLevel", setup.cutLevel},
                                              {"tapInterval", plan->tapInterval}, {"pressAt", plan->pressAt}, {"hold", plan->hold}};
        }
    }
    std::string path = out.empty() ? contentDir + "/tournament_solutions.json" : out;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the message below is printed.
    std::ofstream(path) << ojson{{"parts", parts}}.dump(1) << "\n";
    std::printf("wrote %s\n", path.c_str());
    return allSolved ? 0 : 1;
}

// A play on a fresh data directory, at a fixed seed.
static int Play(int argc, char** argv, const std::string& contentDir) {
    Runner::Options o;
    o.contentDir = contentDir;
    o.quietLog = true;
    o.registerTypes = RegisterGameBehaviours;
    // argv[2] is the script, so options begin at 3 and are read as name and value pairs: in "play
    // walk.txt --seed 7" the name is argv[3] and the value argv[4].
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--seed") o.seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    // The process id keeps runs that overlap in separate folders, and the removal clears what an
    // earlier process with the same id may have left behind.
    fs::path work = fs::temp_directory_path() / ("zentrovale-play-" + std::to_string(::getpid()));
    fs::remove_all(work);
    o.dataDir = work.string();
    std::ifstream script(argv[2]);
    if (!script) {
        std::fprintf(stderr, "zentrovale-bot: cannot read %s\n", argv[2]);
        return 2;
    }
    PlayOutcome r = RunPlay(script, o, contentDir + "/solutions.json", true);
    // Cleanup uses the form that does not throw, so a folder that cannot be removed does not hide
    // the play's results.
    std::error_code ec;
    fs::remove_all(work, ec);
    for (const std::string& f : r.failures) std::fprintf(stderr, "%s: %s\n", argv[2], f.c_str());
    std::fprintf(stderr, "%s: %d checks met, %zu failed%s\n", argv[2], r.checks, r.failures.size(),
                 r.finished ? "" : ", stopped early");
    return r.finished && r.failures.empty() ? 0 : 1;
}

// Reads the options, then hands "play" and "tournament" to their own functions. The other modes
// share one loop over levels and parts: it obtains a plan for each part, and the mode decides
// whether that plan is saved, printed or used to measure difficulty. The exit code is 0 only when
// each part got a plan, 1 when one did not, and 2 for bad usage.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zentrovale-bot solve|tournament|difficulty|demo [--levels A-B] [--samples N] [--out FILE]\n");
        return 2;
    }
    std::string mode = argv[1];
    std::string contentDir = DefaultContentDir();
    // Handled before the option loop, which would refuse the script's name as an unknown option.
    if (mode == "play" && argc >= 3) return Play(argc, argv, contentDir);
    int first = 1, last = Bot::LevelCount(contentDir), samples = 40;
    std::string out;
    bool quick = false, verbose = false;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc) {
            // sscanf returns how many numbers it read: "3-7" fills both ends, while "5" fills only
            // the first, and the range then becomes that single level.
            if (std::sscanf(argv[++i], "%d-%d", &first, &last) == 1) last = first;
        } else if (a == "--samples" && i + 1 < argc) {
            samples = std::atoi(argv[++i]);
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--quick") {
            quick = true;
        } else if (a == "--content" && i + 1 < argc) {
            contentDir = argv[++i];
        } else {
            std::fprintf(stderr, "zentrovale-bot: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    fs::path work = fs::temp_directory_path() / ("zentrovale-bot-" + std::to_string(::getpid()));
    fs::create_directories(work);
    if (mode == "tournament") {
        int rc = SolveTournament(contentDir, work, out);
        std::error_code ec;
        fs::remove_all(work, ec);
        return rc;
    }

    ojson solutions = ojson::object();
    std::string report = "level part force  cut  scoring share\n";
    bool allSolved = true;
    for (int level = first; level <= last; level++) {
        // Abilities differ from level to level and the bot copies its setup, so both are made anew
        // for each level.
        BotSetup setup;
        setup.contentDir = contentDir;
        setup.workDir = work.string();
        LevelAbilities(contentDir, level, setup.forceLevel, setup.cutLevel);
        Bot bot(setup);
        if (mode == "demo" || verbose) {
            bot.onAttempt = [](int lv, int part, const BotPlan& plan, const BotAttempt& a) {
                // Parts are shown counting from 1 here and in the other messages, but are passed
                // around and stored counting from 0.
                std::printf("level %02d part %d: %s -> taps %d, aim x %.1f, lift %.0f, keeper %s: %s\n", lv, part + 1,
                            plan.ToString().c_str(), a.taps, a.aimX, a.lift, a.dive.empty() ? "stays" : a.dive.c_str(),
                            a.outcome.c_str());
                // Flushed so that progress appears at once even when the output goes to a pipe or
                // a file.
                std::fflush(stdout);
            };
        }
        // A level that cannot be loaded reports 0 parts: it gets an empty list and does not count
        // as unsolved.
        int parts = bot.PartCount(level);
        ojson list = ojson::array();
        for (int part = 0; part < parts; part++) {
            int attempts = 0;
            // Difficulty takes only the tap interval from the plan, so the quick plan's press and
            // hold values have no effect. With --quick no search is run, and a part cannot be
            // reported as unsolved.
            std::optional<BotPlan> plan = quick && mode == "difficulty" ? std::optional<BotPlan>(BotPlan{0.45f, 0, 0.05f}) : bot.Solve(level, part, &attempts);
            if (!plan) {
                allSolved = false;
                std::fprintf(stderr, "level %02d part %d: no scoring plan found in %d attempts\n", level, part + 1, attempts);
                // The null holds the part's place, so the plans after it keep the index by which a
                // play script looks them up. Reading it back is treated as no stored plan.
                list.push_back(nullptr);
                continue;
            }
            list.push_back({{"tapInterval", plan->tapInterval}, {"pressAt", plan->pressAt}, {"hold", plan->hold}});
            if (mode == "solve") {
                std::printf("level %02d part %d: %s (%d attempts)\n", level, part + 1, plan->ToString().c_str(), attempts);
            }
            if (mode == "difficulty") {
                float share = bot.Difficulty(level, part, samples, &*plan);
                char line[128];
                // The bar has one mark per 2 percent, rounded to the nearest: 24 goals in 40
                // samples are a share of 0.6 and give 30 marks. A full bar is 50 marks, which fits
                // the buffer along with the columns.
                std::snprintf(line, sizeof line, "%5d %4d %5d %4d  %5.1f%%  %s\n", level, part + 1, setup.forceLevel,
                              setup.cutLevel, share * 100, std::string(static_cast<size_t>(share * 50 + 0.5f), '#').c_str());
                report += line;
                std::printf("%s", line);
                std::fflush(stdout);
            }
        }
        // The key is the scene's two-digit name, the same form that StoredPlan builds for its
        // lookup.
        solutions[Bot::LevelScene(level)] = {{"forceLevel", setup.forceLevel}, {"cutLevel", setup.cutLevel}, {"parts", list}};
    }
    // The file is written even if some parts were not solved; those appear as null and the exit
    // code tells of them.
    if (mode == "solve") {
        std::string path = out.empty() ? contentDir + "/solutions.json" : out;
        std::ofstream(path) << ojson{{"levels", solutions}}.dump(1) << "\n";
        std::printf("wrote %s\n", path.c_str());
    }
    // The table rows were already printed as they were measured, so the collected report is needed
    // only for --out.
    if (mode == "difficulty" && !out.empty()) std::ofstream(out) << report;
    std::error_code ec;
    fs::remove_all(work, ec);
    return allSolved ? 0 : 1;
}
