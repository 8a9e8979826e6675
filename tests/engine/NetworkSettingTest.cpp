// The player's setting that forces the device offline.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Network.h"

// A missing file means online without a complaint. A malformed file, or a value that is not a JSON
// boolean such as 1, also means online but must log something.
TEST(NetworkSettingTest, NetworkJsonCanForceTheDeviceOffline) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("zv-network-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> lines;
    Log log([&](const std::string& l) { lines.push_back(l); });
    struct Case {
        const char* text;  // nullptr: no file
        bool offline;
        bool complains;
    };
    for (const Case& c : {Case{nullptr, false, false}, Case{"{\"offline\": true}", true, false},
                          Case{"{\"offline\": false}", false, false}, Case{"{\"offline\": 1}", false, true},
                          Case{"[", false, true}}) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        std::filesystem::remove(dir / "network.json");
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before OfflineSetting reads it.
        if (c.text) std::ofstream(dir / "network.json") << c.text;
        lines.clear();
        EXPECT_EQ(Network::OfflineSetting(dir.string(), log), c.offline);
        EXPECT_EQ(!lines.empty(), c.complains);
    }
    std::filesystem::remove_all(dir);
    Network n;
    n.SetMode(Network::Mode::Unreachable);
    EXPECT_FALSE(n.Reachable());
    n.SetMode(Network::Mode::Reachable);
    EXPECT_TRUE(n.Reachable());
}
