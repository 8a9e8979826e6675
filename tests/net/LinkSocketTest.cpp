// A second start of the game hands its link to the one running, over the per-user socket in the
// state folder, also on the very first start (the folder made for it).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/LinkSocket.h"
#include "platform/Runner.h"
#include "startup/GameBehaviours.h"

TEST(LinkSocket, ASecondStartsLinkReachesTheRunningGameOnAFreshInstall) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zv-links-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Runner::Options o;
    o.dataDir = (dir / "game").string();
    o.quietLog = true;
    o.registerTypes = RegisterGameBehaviours;
    o.linkSocket = LinkSocket::PathIn((dir / "game" / "state").string());  // not made yet
    {
        Runner runner(o);
        std::string error;
        ASSERT_TRUE(runner.Boot(error)) << error;
        runner.Frames(2);
        ASSERT_TRUE(LinkSocket::Send(o.linkSocket, "zentrovale://signin?abc"));
        // the socket's thread posts it; the next frame hands it out (bounded in real time)
        bool arrived = false;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!arrived && std::chrono::steady_clock::now() < until) {
            runner.Frames(1);
            for (const std::string& l : runner.GetGame().log.Lines()) arrived |= l.rfind("Deeeeeeeeeeeeep5", 0) == 0;
            if (!arrived) std::this_thread::yield();
        }
        EXPECT_TRUE(arrived);
        // a second listener is refused while the first one runs
        Runner other(o);
        EXPECT_TRUE(other.Boot(error)) << error;
        bool refused = false;
        for (const std::string& l : other.GetGame().log.Lines()) refused |= l.find("second start are not received") != std::string::npos;
        EXPECT_TRUE(refused);
    }
    EXPECT_FALSE(LinkSocket::Send(o.linkSocket, "zentrovale://signin?late"));  // nobody listens any more
    std::filesystem::remove_all(dir);
}
