#pragma once
// A play: a runner script that checks what it sees, so that a walk through the game as a
// player takes it stays proven (tools/plays/, run by the tests and by `zentrovale-bot play`).
// Besides the runner's own lines it knows two:
//   bot_part LEVEL PART   plays the part now showing with its stored winning plan
//                         (solutions.json) through the player's input, up to the goal,
//                         then waits for the next part (its load pinned to the seed the
//                         plans were found with) or the final panel; the part's own load is
//                         pinned by `seed_next_load 1` before it. Prints
//                         {"cmd":"bot_part","goal":...,"outcome":...}
//   check KEY OP VALUE    compares the last printed line's KEY with VALUE. KEY is a dotted
//                         path into the line ("value", "entity.mesh.material",
//                         "entity.behaviours.0.fields.forceLevel"); OP is == != < <= > >=;
//                         VALUE is JSON (30, "BtnBand1", true, [1, 2]).
// A failed check is reported and the play goes on; a bad line (or the runner's own `expect`
// failing) stops it.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Runner.h"

struct PlayOutcome {
    bool finished = false;              // every line ran
    int checks = 0;                     // check lines met
    std::vector<std::string> failures;  // "line N: ..." for a bad line and each failed check
};

PlayOutcome RunPlay(std::istream& script, const Runner::Options& options, const std::string& solutionsFile,
                    bool echo = false);
