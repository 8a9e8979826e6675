#pragma once
// Where the game keeps its files: the user's data, state and config directories.

#include <string>

struct Paths {
    std::string dataDir;    // the profile store
    std::string stateDir;   // analytics events, permission state
    std::string configDir;  // sound settings

    // $XDG_DATA_HOME, $XDG_STATE_HOME, $XDG_CONFIG_HOME (or their ~/.local defaults), each
    // with "zentrovale" below it.
    static Paths FromEnvironment();
    // Everything below one directory (tests, the headless runner's --data-dir).
    static Paths Under(const std::string& dir);
};

// The game's content beside its own executable: DIR/share/zentrovale/content for an
// executable in DIR/bin (an installed game), else a content folder next to it (the build
// tree). "content" (below the working directory) when neither holds a scene list.
std::string DefaultContentDir();

// Creates dir and its missing parents with owner-only permissions. False on failure.
bool MakePrivateDirs(const std::string& dir);
