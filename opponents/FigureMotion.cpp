#include "opponents/FigureMotion.h"

#include <cmath>
#include <cstring>

#include "platform/Game.h"

// --- The motions ---------------------------------------------------------------------------
// A figure is 4.4 units tall: hip joint 2.2 above the feet, shoulders 1.25 above the hips,
// arms 1.84 long, legs 2.14. Limbs hang straight down at rest; a joint turn of z +90 lifts a
// right limb out sideways (-90 a left one), x -90 swings a limb forward. Dives are written
// toward the figure's +x and mirrored for -x. A keeper facing the shooter has his +x on the
// shooter's left, so "Left" dives are the written ones.

static const std::vector<FigureKey> kKeeperReady = {
    {0.0f, {}},
    {0.3f, {.hip = {0, -0.12f, 0}, .turn = {6, 0, 0}, .armL = {-25, 0, -28}, .armR = {-25, 0, 28},
            .legL = {0, 0, -9}, .legR = {0, 0, 9}}},
};

// Legs and arms swing opposite, twice a second.
static const std::vector<FigureKey> kRun = {
    {0.0f, {.hip = {0, -0.1f, 0}, .turn = {12, 0, 0}, .armL = {30, 0, -8}, .armR = {-35, 0, 8},
            .legL = {-35, 0, 0}, .legR = {30, 0, 0}}},
    {0.125f, {.hip = {0, 0.05f, 0}, .turn = {12, 0, 0}, .armL = {0, 0, -8}, .armR = {0, 0, 8}}},
    {0.25f, {.hip = {0, -0.1f, 0}, .turn = {12, 0, 0}, .armL = {-35, 0, -8}, .armR = {30, 0, 8},
             .legL = {30, 0, 0}, .legR = {-35, 0, 0}}},
    {0.375f, {.hip = {0, 0.05f, 0}, .turn = {12, 0, 0}, .armL = {0, 0, -8}, .armR = {0, 0, 8}}},
    {0.5f, {.hip = {0, -0.1f, 0}, .turn = {12, 0, 0}, .armL = {30, 0, -8}, .armR = {-35, 0, 8},
            .legL = {-35, 0, 0}, .legR = {30, 0, 0}}},
};

// Feet first along the ground, leaning back, the right leg leading: 2.6 forward in 0.7 s.
static const std::vector<FigureKey> kSlide = {
    {0.0f, {}},
    {0.1f, {.hip = {0, -0.5f, 0.6f}, .turn = {-25, 0, 0}, .armL = {20, 0, -30}, .armR = {20, 0, 30},
            .legL = {10, 0, 0}, .legR = {-40, 0, 0}}},
    {0.35f, {.hip = {0, -1.85f, 1.9f}, .turn = {-60, 0, 0}, .armL = {30, 0, -75}, .armR = {30, 0, 75},
             .legL = {-20, 0, -8}, .legR = {-32, 0, 8}}},
    {0.7f, {.hip = {0, -1.85f, 2.6f}, .turn = {-60, 0, 0}, .armL = {30, 0, -75}, .armR = {30, 0, 75},
            .legL = {-20, 0, -8}, .legR = {-32, 0, 8}}},
};

// A dive is a person's: a wind-up (he sinks and loads the far leg) before the push, then a reach
// that takes time. A shot placed toward a post that arrives before the stretch beats him; one
// straight at him meets his body from the start.

// Full stretch at 1.0 s: the hands 8 units out at 2.6 to 3.1 high, a unit in front of the line;
// then a glide and the fall to the ground.
static const std::vector<FigureKey> kLongDive = {
    {0.0f, {}},
    {0.18f, {.hip = {-0.2f, -0.5f, 0.05f}, .turn = {4, 0, 5}, .armL = {-20, 0, -25}, .armR = {-20, 0, 25},
             .legL = {-10, 0, -6}, .legR = {-12, 0, 10}}},
    {0.32f, {.hip = {0.4f, -0.4f, 0.15f}, .turn = {0, 0, -10}, .armL = {0, 0, -50}, .armR = {0, 0, 70},
             .legL = {0, 0, -12}, .legR = {0, 0, 18}}},
    {0.65f, {.hip = {2.4f, 0.45f, 0.6f}, .turn = {0, 0, -50}, .armL = {0, 0, -150}, .armR = {0, 0, 160},
             .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {1.0f, {.hip = {4.8f, 0.7f, 1.1f}, .turn = {0, 0, -90}, .armL = {0, 0, -195}, .armR = {0, 0, 195},
            .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {1.4f, {.hip = {5.2f, 0.35f, 1.2f}, .turn = {0, 0, -93}, .armL = {0, 0, -195}, .armR = {0, 0, 195},
            .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {1.8f, {.hip = {5.4f, -1.5f, 1.2f}, .turn = {0, 0, -95}, .armL = {0, 0, -190}, .armR = {0, 0, 190},
            .legL = {0, 0, -3}, .legR = {0, 0, 6}}},
};

// Hands about 5 units out and 4 up at 0.8 s.
static const std::vector<FigureKey> kShortDive = {
    {0.0f, {}},
    {0.15f, {.hip = {-0.15f, -0.45f, 0.05f}, .turn = {4, 0, 4}, .armL = {-20, 0, -25}, .armR = {-20, 0, 25},
             .legL = {-10, 0, -6}, .legR = {-12, 0, 10}}},
    {0.28f, {.hip = {0.3f, -0.35f, 0.15f}, .turn = {0, 0, -8}, .armL = {0, 0, -50}, .armR = {0, 0, 60},
             .legL = {0, 0, -10}, .legR = {0, 0, 14}}},
    {0.55f, {.hip = {1.3f, 0.2f, 0.5f}, .turn = {0, 0, -35}, .armL = {0, 0, -140}, .armR = {0, 0, 150},
             .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {0.8f, {.hip = {2.1f, 0.4f, 0.9f}, .turn = {0, 0, -60}, .armL = {0, 0, -175}, .armR = {0, 0, 190},
            .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {1.25f, {.hip = {2.4f, 0.0f, 1.0f}, .turn = {0, 0, -75}, .armL = {0, 0, -180}, .armR = {0, 0, 190},
             .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {1.7f, {.hip = {3.2f, -1.5f, 1.0f}, .turn = {0, 0, -90}, .armL = {0, 0, -185}, .armR = {0, 0, 190},
            .legL = {0, 0, -3}, .legR = {0, 0, 6}}},
};

// Low along the ground: the body flat at 0.7 high, the hands 6.5 out at 0.8 s.
static const std::vector<FigureKey> kLowDive = {
    {0.0f, {}},
    {0.15f, {.hip = {-0.15f, -0.6f, 0.05f}, .turn = {6, 0, 4}, .armL = {-25, 0, -20}, .armR = {-25, 0, 20},
             .legL = {-12, 0, -8}, .legR = {-14, 0, 12}}},
    {0.3f, {.hip = {0.4f, -0.8f, 0.15f}, .turn = {0, 0, -15}, .armL = {0, 0, -45}, .armR = {0, 0, 55},
            .legL = {0, 0, -10}, .legR = {0, 0, 20}}},
    {0.55f, {.hip = {1.8f, -1.1f, 0.45f}, .turn = {0, 0, -55}, .armL = {0, 0, -125}, .armR = {0, 0, 135},
             .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {0.8f, {.hip = {3.4f, -1.5f, 0.8f}, .turn = {0, 0, -88}, .armL = {0, 0, -185}, .armR = {0, 0, 190},
            .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
    {1.4f, {.hip = {3.6f, -1.55f, 0.9f}, .turn = {0, 0, -90}, .armL = {0, 0, -185}, .armR = {0, 0, 190},
            .legL = {0, 0, -5}, .legR = {0, 0, 10}}},
};

// A jump with both arms up after a crouch: the hands above 6 (the bar is at 5.86) from 0.5 to
// 0.75 s.
static const std::vector<FigureKey> kMiddleUp = {
    {0.0f, {}},
    {0.18f, {.hip = {0, -0.45f, 0.05f}, .turn = {6, 0, 0}, .armL = {-20, 0, -25}, .armR = {-20, 0, 25},
             .legL = {-10, 0, -8}, .legR = {-10, 0, 8}}},
    {0.5f, {.hip = {0, 0.85f, 0.3f}, .armL = {0, 0, -172}, .armR = {0, 0, 172}, .legL = {8, 0, -4},
            .legR = {-8, 0, 4}}},
    {0.75f, {.hip = {0, 0.8f, 0.35f}, .armL = {0, 0, -172}, .armR = {0, 0, 172}, .legL = {8, 0, -4},
             .legR = {-8, 0, 4}}},
    {1.1f, {.hip = {0, 0, 0.4f}, .armL = {0, 0, -150}, .armR = {0, 0, 150}}},
};

// Down into the splits, leaning forward, the hands together on the ground between the feet by
// 0.45 s: he is in the way of a shot at him from the start.
static const std::vector<FigureKey> kMiddleDown = {
    {0.0f, {}},
    {0.2f, {.hip = {0, -0.6f, 0.1f}, .turn = {8, 0, 0}, .armL = {-10, 0, 10}, .armR = {-10, 0, -10},
            .legL = {0, 0, -45}, .legR = {0, 0, 45}}},
    {0.45f, {.hip = {0, -1.4f, 0.3f}, .turn = {20, 0, 0}, .armL = {-30, 0, 15}, .armR = {-30, 0, -15},
             .legL = {0, 0, -69}, .legR = {0, 0, 69}}},
};

// A defender's lunge at the ball: lead leg out, arms reaching forward and down.
static const std::vector<FigureKey> kLunge = {
    {0.0f, {}},
    {0.1f, {.hip = {0, -0.2f, 0.4f}, .turn = {15, 0, 0}, .armL = {-40, 0, -20}, .armR = {-40, 0, 20},
            .legL = {20, 0, 0}, .legR = {-30, 0, 0}}},
    {0.3f, {.hip = {0, -0.5f, 1.3f}, .turn = {35, 0, 0}, .armL = {-90, 0, -25}, .armR = {-90, 0, 25},
            .legL = {25, 0, 0}, .legR = {-75, 0, 0}}},
};

// A wall jump: 1.2 up at 0.25 s and down again at 0.5 s.
static const std::vector<FigureKey> kWallJump = {
    {0.0f, {}},
    {0.05f, {.hip = {0, -0.15f, 0}, .legL = {0, 0, -10}, .legR = {0, 0, 10}}},
    {0.25f, {.hip = {0, 1.2f, 0}, .legL = {8, 0, -3}, .legR = {-8, 0, 3}}},
    {0.5f, {}},
};

static const std::vector<FigureKey> kArmsUp = {
    {0.0f, {}},
    {0.12f, {.armL = {0, 0, -150}, .armR = {0, 0, 150}}},
};

static const std::vector<FigureKey> kArmsGuard = {
    {0.0f, {}},
    {0.12f, {.armL = {-35, 0, 20}, .armR = {-35, 0, -20}}},
};

// Staying down: a turn away with the arms in front of the face.
static const std::vector<FigureKey> kBrace = {
    {0.0f, {}},
    {0.15f, {.hip = {0, -0.15f, 0}, .turn = {10, 25, 0}, .armL = {-130, 0, 25}, .armR = {-130, 0, -25},
             .legL = {0, 0, -12}, .legR = {0, 0, 12}}},
};

static const std::vector<FigureKey> kWave = {
    {0.0f, {.armL = {0, 0, -140}, .armR = {0, 0, 140}}},
    {0.4f, {.armL = {0, 0, -175}, .armR = {0, 0, 175}}},
    {0.8f, {.armL = {0, 0, -140}, .armR = {0, 0, 140}}},
};

// The player's figure: the right leg draws back while the shot charges and swings through the
// ball at the release, the arms out for balance.
static const std::vector<FigureKey> kStrikerReady = {
    {0.0f, {}},
    {0.3f, {.hip = {0, -0.05f, 0}, .turn = {4, 0, 0}, .armL = {0, 0, -12}, .armR = {0, 0, 12}}},
};

static const std::vector<FigureKey> kWindUp = {
    {0.0f, {}},
    {0.25f, {.hip = {0, -0.12f, -0.1f}, .turn = {-6, 0, 0}, .armL = {10, 0, -45}, .armR = {-20, 0, 40},
             .legL = {-8, 0, 0}, .legR = {55, 0, 0}}},
};

static const std::vector<FigureKey> kKick = {
    {0.0f, {.hip = {0, -0.12f, -0.1f}, .turn = {-6, 0, 0}, .armL = {10, 0, -45}, .armR = {-20, 0, 40},
            .legL = {-8, 0, 0}, .legR = {55, 0, 0}}},
    {0.1f, {.hip = {0, -0.05f, 0.25f}, .turn = {10, 0, 0}, .armL = {-30, 0, -55}, .armR = {30, 0, 50},
            .legL = {5, 0, 0}, .legR = {-80, 0, 0}}},
    {0.35f, {.hip = {0, 0, 0.45f}, .turn = {6, 0, 0}, .armL = {-15, 0, -30}, .armR = {15, 0, 30},
             .legR = {-35, 0, 0}}},
    {0.7f, {.hip = {0, 0, 0.5f}, .armL = {0, 0, -12}, .armR = {0, 0, 12}}},
};

static const std::vector<FigureMove> kStriker = {
    {"", kPartAll, false, false, &kStrikerReady},
    {"run", kPartAll, true, false, &kRun},
    {"windup", kPartAll, false, false, &kWindUp},
    {"kick", kPartAll, false, false, &kKick},
};

static const std::vector<FigureMove> kKeeper = {
    {"", kPartAll, false, false, &kKeeperReady},
    {"run", kPartAll, true, false, &kRun},
    {"tackle", kPartAll, false, false, &kSlide},
    {"LeftLong", kPartAll, false, false, &kLongDive},
    {"LeftShort", kPartAll, false, false, &kShortDive},
    {"LeftDown", kPartAll, false, false, &kLowDive},
    {"RightLong", kPartAll, false, true, &kLongDive},
    {"RightShort", kPartAll, false, true, &kShortDive},
    {"RightDown", kPartAll, false, true, &kLowDive},
    {"MiddleUp", kPartAll, false, false, &kMiddleUp},
    {"MiddleDown", kPartAll, false, false, &kMiddleDown},
};

// "stand" and "idle" hold the arms through a wall jump and after it.
static const std::vector<FigureMove> kDefender = {
    {"run", kPartAll, true, false, &kRun},
    {"tackle", kPartAll, false, false, &kSlide},
    {"attack", kPartAll, false, false, &kLunge},
    {"j", kPartBody | kPartLegs, false, false, &kWallJump},
    {"stand", kPartArms, false, false, &kArmsUp},
    {"idle", kPartArms, false, false, &kArmsGuard},
    {"notjump", kPartAll, false, false, &kBrace},
};

static const std::vector<FigureMove> kObstacle = {
    {"", kPartArms, true, false, &kWave},
};

const std::vector<FigureMove>& FigureMotion::MovesOf(const std::string& controller) {
    static const std::vector<FigureMove> none;
    if (controller == "keeper") return kKeeper;
    if (controller == "defender") return kDefender;
    if (controller == "obstacle") return kObstacle;
    if (controller == "striker") return kStriker;
    return none;
}

// --- Poses -----------------------------------------------------------------------------------

static Vec3 MirrorTurn(const Vec3& e) { return {e.x, -e.y, -e.z}; }

static FigurePose Mirror(const FigurePose& p) {
    FigurePose m;
    m.hip = {-p.hip.x, p.hip.y, p.hip.z};
    m.turn = MirrorTurn(p.turn);
    m.armL = MirrorTurn(p.armR);
    m.armR = MirrorTurn(p.armL);
    m.legL = MirrorTurn(p.legR);
    m.legR = MirrorTurn(p.legL);
    return m;
}

// Only the fields of one part (0 body, 1 arms, 2 legs) move toward b.
static void BlendPart(FigurePose& out, const FigurePose& a, const FigurePose& b, int part, float w) {
    if (part == 0) {
        out.hip = Lerp(a.hip, b.hip, w);
        out.turn = Lerp(a.turn, b.turn, w);
    } else if (part == 1) {
        out.armL = Lerp(a.armL, b.armL, w);
        out.armR = Lerp(a.armR, b.armR, w);
    } else {
        out.legL = Lerp(a.legL, b.legL, w);
        out.legR = Lerp(a.legR, b.legR, w);
    }
}

FigurePose FigureMotion::Sample(const FigureMove& m, float t) {
    const std::vector<FigureKey>& keys = *m.keys;
    float end = keys.back().t;
    if (m.loop && end > 0) t = std::fmod(t, end);
    FigurePose p = keys.back().pose;
    if (t <= keys.front().t) {
        p = keys.front().pose;
    } else {
        for (size_t k = 1; k < keys.size(); k++) {
            if (t > keys[k].t) continue;
            float w = (t - keys[k - 1].t) / (keys[k].t - keys[k - 1].t);
            for (int part = 0; part < 3; part++) BlendPart(p, keys[k - 1].pose, keys[k].pose, part, w);
            break;
        }
    }
    return m.mirror ? Mirror(p) : p;
}

// --- Playing ---------------------------------------------------------------------------------

void FigureMotion::Start() {
    Entity& self = GetEntity();
    moves = &MovesOf(self.animator ? self.animator->controller : std::string());
    tracks.assign(moves->size(), Track{});
    Entity* b = self.FindChild("Body");
    if (!b) return;
    body.id = b->Id();
    bodyRest = b->localPosition;
    const char* names[4] = {"ShoulderL", "ShoulderR", "HipL", "HipR"};
    EntityRef* refs[4] = {&shoulderL, &shoulderR, &hipL, &hipR};
    for (int k = 0; k < 4; k++) {
        if (Entity* j = b->FindChild(names[k])) refs[k]->id = j->Id();
    }
}

// A parameter that turns true, or is set true again, starts its motion over.
void FigureMotion::Watch(const Animator& a) {
    for (size_t k = 0; k < moves->size(); k++) {
        const FigureMove& m = (*moves)[k];
        Track& tr = tracks[k];
        bool on = true;
        float change = -1;
        if (m.param[0]) {
            on = a.GetBool(m.param);
            auto it = a.changedAt.find(m.param);
            if (it != a.changedAt.end()) change = it->second;
        }
        if (on && (!tr.on || change != tr.seenChange)) {
            tr.startedAt = clock;
            tr.order = ++started;
        }
        tr.on = on;
        tr.seenChange = change;
    }
}

// The track started last among those playing that drive the part; -1 for none.
int FigureMotion::Leader(int part) const {
    int best = -1;
    for (size_t k = 0; k < tracks.size(); k++) {
        if (!tracks[k].on || !((*moves)[k].parts & (1 << part))) continue;
        if (best < 0 || tracks[k].order >= tracks[best].order) best = static_cast<int>(k);
    }
    return best;
}

void FigureMotion::FixedUpdate() {
    const Animator* a = GetEntity().animator ? &*GetEntity().animator : nullptr;
    if (!a || !a->enabled || !moves) {
        for (Track& tr : tracks) tr.on = false;
        return;
    }
    Watch(*a);
    float step = GetGame().time.fixedDeltaTime;
    clock += step;
    for (int part = 0; part < 3; part++) {
        int lead = Leader(part);
        int order = lead < 0 ? 0 : tracks[lead].order;
        if (order != leaderOrder[part]) {
            leaderOrder[part] = order;
            switchedAt[part] = clock - step;
            BlendPart(from, from, shown, part, 1);
        }
        FigurePose target = lead < 0 ? FigurePose{} : Sample((*moves)[lead], clock - tracks[lead].startedAt);
        BlendPart(shown, from, target, part, Clamp01((clock - switchedAt[part]) / kBlend));
    }
    int lead = Leader(0);
    playing = lead >= 0 ? (*moves)[lead].param : "";
    Apply();
}

void FigureMotion::Apply() {
    const Vec3* turns[5] = {&shown.turn, &shown.armL, &shown.armR, &shown.legL, &shown.legR};
    for (int k = 0; k < 5; k++) {
        if (!applied || std::memcmp(&appliedTurn[k], turns[k], sizeof(Vec3)) != 0) {
            appliedTurn[k] = *turns[k];
            appliedRotation[k] = Quat::Euler(*turns[k]);
        }
    }
    applied = true;
    World& world = GetGame().world;
    if (Entity* b = world.Get(body)) {
        b->localPosition = bodyRest + shown.hip;
        b->localRotation = appliedRotation[0];
    }
    const EntityRef* refs[4] = {&shoulderL, &shoulderR, &hipL, &hipR};
    for (int k = 0; k < 4; k++) {
        if (Entity* j = world.Get(*refs[k])) j->localRotation = appliedRotation[k + 1];
    }
}
