#pragma once
// Plays a figure's motions from its animator. Each bool parameter that turns true (or is set
// again) starts a keyframed motion of the figure's joints: the hip joint "Body" below the root
// and, below it, "ShoulderL", "ShoulderR", "HipL" and "HipR", all placed without a turn. The
// limbs hang from the joints and carry kinematic colliders, so a motion moves what the ball can
// hit. The animator's controller ("keeper", "defender", "obstacle", "striker") names the set of motions; a
// motion without a parameter plays whenever the animator is enabled, and a disabled animator
// holds the figure still.
//
// Poses are in the figure's own frame (+x its right, +y up, +z where it faces), offsets in
// world units, turns in Euler degrees. For each of the three parts (body, arms, legs) the
// motion started last that drives it wins; a change of motion eases in over kBlend seconds.

#include <string>
#include <vector>

#include "platform/Behaviour.h"

struct FigurePose {
    Vec3 hip = {};   // the hip joint's offset from its rest place
    Vec3 turn = {};  // the hip joint's turn
    Vec3 armL = {}, armR = {}, legL = {}, legR = {};
};

struct FigureKey {
    float t;
    FigurePose pose;
};

enum FigurePart { kPartBody = 1, kPartArms = 2, kPartLegs = 4, kPartAll = 7 };

struct FigureMove {
    const char* param;  // "" plays while the animator is enabled
    int parts;
    bool loop;
    bool mirror;  // played toward the figure's -x side
    const std::vector<FigureKey>* keys;
};

class FigureMotion : public Behaviour {
public:
    static constexpr float kBlend = 0.1f;

    std::string playing;  // the motion driving the body, for the runner's print

    const char* TypeName() const override { return "FigureMotion"; }
    void Fields(FieldVisitor& v) override { v.Field("playing", playing); }
    void Start() override;
    void FixedUpdate() override;

    static const std::vector<FigureMove>& MovesOf(const std::string& controller);
    static FigurePose Sample(const FigureMove& m, float t);

private:
    struct Track {
        bool on = false;
        float seenChange = -1;
        float startedAt = 0;
        int order = 0;
    };

    void Watch(const Animator& a);
    int Leader(int part) const;
    void Apply();

    const std::vector<FigureMove>* moves = nullptr;
    std::vector<Track> tracks;
    EntityRef body, shoulderL, shoulderR, hipL, hipR;
    Vec3 bodyRest;
    float clock = 0;
    int started = 0;
    int leaderOrder[3] = {0, 0, 0};  // the start order of the track driving each part; 0: none
    float switchedAt[3] = {0, 0, 0};
    FigurePose from;
    FigurePose shown;
    // Joint turns as last applied, with their rotations: a figure at rest keeps its pose, and
    // the rotations need not be worked out again.
    Vec3 appliedTurn[5];
    Quat appliedRotation[5];
    bool applied = false;
};
