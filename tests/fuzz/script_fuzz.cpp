// libFuzzer target: the headless runner's script parser, driving the real game on the
// shipped content. Each input is a script; every line must run or be refused with a
// message, never crash. One line may ask for few frames so that each input stays short.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "platform/Runner.h"
#include "startup/GameBehaviours.h"

// One game runs many inputs, each script continuing it, and starts afresh (a new install)
// every few hundred inputs or when a script quits it: a boot costs far more than a script.
static std::unique_ptr<Runner> runner;
static int inputsRun = 0;

static void Restart(const std::string& dataDir) {
    runner.reset();
    std::filesystem::remove_all(dataDir);
    Runner::Options o;
    o.dataDir = dataDir;
    o.quietLog = true;
    o.registerTypes = RegisterGameBehaviours;
    o.maxFrames = 600;
    runner = std::make_unique<Runner>(o);
    runner->out = [](const nlohmann::ordered_json& j) {
        (void)j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    std::string error;
    if (!runner->Boot(error)) __builtin_trap();  // the shipped content always starts
    inputsRun = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataDir =
        (std::filesystem::temp_directory_path() / ("zv-fuzz-script-" + std::to_string(::getpid()))).string();
    if (!runner || runner->GetGame().QuitRequested() || ++inputsRun > 300) Restart(dataDir);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    int line = 0;
    runner->Run(script, error, line);
    return 0;
}
