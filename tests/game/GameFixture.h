#pragma once
// A game on the real content, in a fresh temporary data directory, driven by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Runner.h"
#include "platform/ProfileStore.h"
#include "startup/GameBehaviours.h"

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zv-game-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        runner.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A new run of the app on the same data directory (the profile persists between runs).
    Runner& Start(uint64_t seed = 1) {
        runner.reset();
        Runner::Options o;
        o.seed = seed;
        o.dataDir = dir.string();
        o.quietLog = true;
        o.registerTypes = RegisterGameBehaviours;
        runner = std::make_unique<Runner>(o);
        std::string error;
        EXPECT_TRUE(runner->Boot(error)) << error;
        return *runner;
    }
    Game& G() { return runner->GetGame(); }
    ProfileStore& Prefs() { return G().Prefs(); }
    void Run(const std::string& line) {
        std::string error;
        ASSERT_TRUE(runner->Execute(line, error)) << line << ": " << error;
    }

    std::filesystem::path dir;
    std::unique_ptr<Runner> runner;
};
