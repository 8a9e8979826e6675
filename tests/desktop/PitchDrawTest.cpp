// The pitch as drawn: its lines white where the field has them and the grass between them green,
// from cameras near and far; the stripes light and dark in turn, the patches as PitchMarkings
// works them out; no gap between its pieces; and drawn after the parts standing on it, still
// hidden by them and still seen through see-through ones, while it hides what is sunk below it.
// The sky only above the horizon, the ground up to its far edge; the stands on the ground, their
// crowd fading into the fog by its distance.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DesktopFixture.h"
#include "platform/Projection.h"
#include "platform/desktop/PitchMarkings.h"

namespace {

// The levels' pitch: the goal line at z = 0, the field toward -z (u = -z).
const float kFieldX = 163, kFieldZ = 252;

std::string ShotCamera(const Vec3& at, const Vec3& rotation) {
    char buf[300];
    std::snprintf(buf, sizeof buf,
                  R"({ "name": "Main Camera", "tag": "MainCamera", "position": [%g, %g, %g], "rotation": [%g, %g, %g],
                       "camera": { "fov": 60, "near": 0.3, "far": 400 } })",
                  at.x, at.y, at.z, rotation.x, rotation.y, rotation.z);
    return buf;
}

std::string LevelPitch() { return R"({ "name": "Pitch", "position": [0, 0, -126], "scale": [163, 1, 252], "mesh": { "mesh": "pitch" } })"; }

bool IsWhite(Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150 && std::abs(c.r - c.g) < 40 && std::abs(c.g - c.b) < 40; }

}  // namespace

class PitchDrawTest : public DesktopTest {
protected:
    // Where a ground point shows; false off the screen (with a margin) or behind the camera.
    bool OnScreen(const Vec3& p, Vec2& s, int margin = 4) {
        return WorldToScreen(*game->MainCamera(), p, width, height, s) && s.x >= margin && s.y >= margin && s.x < width - margin &&
               s.y < height - margin;
    }
    Rgb AtPoint(Vec2 s) const { return At(static_cast<int>(s.x), static_cast<int>(s.y)); }
};

TEST_F(PitchDrawTest, LinesShowWhiteAndTheGrassBetweenThemGreenFromNearAndFar) {
    struct Shot {
        const char* what;
        Vec3 at, rotation;
    };
    const Shot shots[] = {
        {"behind the ball, as a level starts", {0, 4, -50}, {8, 0, 0}},
        {"high over the penalty area", {-20, 30, -45}, {60, 20, 0}},
        {"low, from beside the goal area", {30, 1.5f, -16}, {6, -38, 0}},
    };
    // points on the lines, with the direction across each line
    struct Mark {
        const char* what;
        float x, u;
        Vec3 across;
    };
    const Mark marks[] = {
        {"goal line", 5, 0, {0, 0, 1}},           {"goal line, left", -12, 0, {0, 0, 1}},
        {"goal area's side", 22, 6, {1, 0, 0}},   {"goal area's front", -8, 13.2f, {0, 0, 1}},
        {"penalty area's front", 10, 39.6f, {0, 0, 1}}, {"penalty area's side", -48.4f, 20, {1, 0, 0}},
        {"penalty spot", 0, 26.4f, {1, 0, 0}},    {"the arc's top", 0, 48.36f, {0, 0, 1}},
    };
    const float grass[][2] = {{10, 20}, {35, 8}, {-5, 33}, {30, 60}, {-14, 18}, {-30, 30}, {60, 4}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.what);
        Start("[" + ShotCamera(shot.at, shot.rotation) + ", " + LevelPitch() + "]");
        Draw();
        Save(std::string("pitch_") + std::to_string(&shot - shots));
        int lines = 0;
        for (const Mark& m : marks) {
            Vec3 p{m.x, 0, -m.u}, along{m.across.z, 0, m.across.x};
            Vec2 s, a, b, ahead;
            if (!OnScreen(p, s) || !OnScreen(p + m.across * PitchMarkings::kHalfWidth, a, 0) ||
                !OnScreen(p - m.across * PitchMarkings::kHalfWidth, b, 0) || !OnScreen(p + along, ahead, 0)) {
                continue;
            }
            // the line's width on screen, across its direction there; thinner than a few pixels it fades
            float dx = ahead.x - s.x, dy = ahead.y - s.y, len = std::hypot(dx, dy);
            if (len < 1e-3f || std::fabs(((a.x - b.x) * dy - (a.y - b.y) * dx) / len) < 3) continue;
            lines++;
            Rgb c = AtPoint(s);
            EXPECT_TRUE(IsWhite(c)) << m.what << " at " << s.x << "," << s.y << ": " << c.r << "," << c.g << "," << c.b;
        }
        EXPECT_GE(lines, 1) << "lines wide enough in view";
        for (const auto& g : grass) {
            ASSERT_GT(PitchMarkings::Distance(kFieldX, kFieldZ, std::fabs(g[0]), g[1]), 1.5f);
            Vec2 s;
            if (!OnScreen({g[0], 0, -g[1]}, s)) continue;
            Rgb c = AtPoint(s);
            EXPECT_TRUE(c.Green()) << "grass at " << g[0] << "," << g[1] << ": " << c.r << "," << c.g << "," << c.b;
        }
    }
}

TEST_F(PitchDrawTest, TheGrassHasNoGapsAndItsStripesAreLightAndDarkInTurn) {
    // looking down across the goal line, a touchline, the apron and the stripes' edges: every
    // pixel is the pitch's, none the clear colour or the sky
    const Vec3 views[][2] = {{{-20, 30, -45}, {60, 20, 0}}, {{70, 25, -30}, {70, 0, 0}}, {{-60, 12, -100}, {50, -120, 0}},
                             {{10, 3, -26}, {70, 0, 0}}};
    for (const auto& v : views) {
        Start("[" + ShotCamera(v[0], v[1]) + ", " + LevelPitch() + "]");
        Draw();
        Save(std::string("pitch_view_") + std::to_string(&v - views));
        int other = 0, firstX = -1, firstY = -1;
        Rgb first{0, 0, 0};
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // grass, a line or a line's edge between them; the clear colour and the sky are blue
                Rgb c = At(x, y);
                if (c.g >= c.b && c.g + 5 >= c.r) continue;
                if (other++ == 0) {
                    first = c;
                    firstX = x;
                    firstY = y;
                }
            }
        }
        EXPECT_EQ(other, 0) << "pixels that are not the pitch's, the first at " << firstX << "," << firstY << ": " << first.r << "," << first.g
                            << "," << first.b << " (camera at " << v[0].x
                            << "," << v[0].y << "," << v[0].z << ")";
    }
    // stripes: u in [0, 12) dark, [12, 24) light, [24, 36) dark, [36, 48) light
    Start("[" + ShotCamera({-20, 30, -45}, {60, 20, 0}) + ", " + LevelPitch() + "]");
    Draw();
    const float at[][2] = {{-14, 6}, {-14, 18}, {-14, 30}, {-10, 42}};
    int g[4];
    for (int i = 0; i < 4; i++) {
        ASSERT_GT(PitchMarkings::Distance(kFieldX, kFieldZ, std::fabs(at[i][0]), at[i][1]), 1.5f);
        Vec2 s;
        ASSERT_TRUE(OnScreen({at[i][0], 0, -at[i][1]}, s)) << i;
        g[i] = AtPoint(s).g;
    }
    EXPECT_GT(g[1], g[0] * 1.06f);
    EXPECT_GT(g[1], g[2] * 1.06f);
    EXPECT_GT(g[3], g[2] * 1.06f);
}

TEST_F(PitchDrawTest, TheGrassIsBrighterAndDarkerInPatchesAsPitchMarkingsWorksThemOut) {
    // Looking straight down on one light stripe (u from 12 to 24): every grass pixel's green is
    // the same light times PitchMarkings::Patches there, the cells' and the markings' strips'
    // alike (the penalty area's side at |x| = 48.4 runs through it; its strip draws the grass
    // just beside the line). The light is found from the pixels themselves.
    Start("[" + ShotCamera({-36, 44, -18}, {90, 0, 0}) + ", " + LevelPitch() + "]");
    Draw();
    Save("pitch_patches");
    struct Sample {
        float x, u, want;
        int got;
    };
    std::vector<Sample> samples;
    for (float u = 14.3f; u < 22.5f; u += 0.77f) {
        for (float x = -45.5f; x < -23; x += 0.93f) samples.push_back({x, u, 0, 0});
        samples.push_back({-48.4f - 0.26f, u, 0, 0});
        samples.push_back({-48.4f + 0.26f, u, 0, 0});
    }
    double dot = 0, square = 0;
    for (Sample& s : samples) {
        Vec2 at;
        ASSERT_TRUE(OnScreen({s.x, 0, -s.u}, at)) << s.x << "," << s.u;
        s.want = PitchMarkings::Patches(s.x, kFieldZ * 0.5f - s.u);
        s.got = AtPoint(at).g;
        dot += s.want * s.got;
        square += s.want * s.want;
    }
    const double light = dot / square;
    ASSERT_GT(light, 100);
    double worst = 0, spread = 0;
    for (const Sample& s : samples) {
        worst = std::max(worst, std::fabs(s.got - light * s.want));
        spread = std::max(spread, std::fabs(light * (s.want - 1)));
    }
    EXPECT_LT(worst, 1.6) << "green off the patches' by up to this many levels";
    EXPECT_GT(spread, 4) << "the patches span several levels";
}

TEST_F(PitchDrawTest, PartsOnTheGroundHideItAndSeeThroughOnesShowIt) {
    Write("materials.json", R"({ "materials": { "Red": { "color": [0.9, 0.1, 0.1, 1] }, "Shirt": { "color": [0.1, 0.3, 0.9, 1] },
                                                "Glass": { "color": [0.9, 0.9, 0.9, 0.35] } } })");
    Start("[" + ShotCamera({0, 3, -34}, {8, 0, 0}) + ", " + LevelPitch() +
          R"(, { "name": "Upright", "position": [0, 1, -20], "scale": [1.6, 2, 1.6], "mesh": { "mesh": "box", "material": "Red" } },
              { "name": "SeeThrough", "position": [3, 1, -20], "scale": [1.6, 2, 1.6], "mesh": { "mesh": "box", "material": "Glass" } },
              { "name": "Sunk", "position": [-3, 0, -20], "scale": [1.6, 4, 1.6], "mesh": { "mesh": "cylinder", "material": "Shirt" } },
              { "name": "SunkGlass", "position": [0, 0, -29], "scale": [1.2, 1, 1.2], "mesh": { "mesh": "box", "material": "Glass" } }])");
    Draw();
    Save("pitch_parts");
    // (the sunk part is of another mesh: a draw of its own, drawn before the ground, which covers
    // it where it is nearer; the see-through one is drawn after the ground, and needs its depth)
    Vec2 s;
    ASSERT_TRUE(OnScreen({0, 1, -21}, s));
    EXPECT_TRUE(LooksLike(AtPoint(s), {0.9f, 0.1f, 0.1f, 1})) << "the upright part, over the ground drawn after it";
    ASSERT_TRUE(OnScreen({0, 0, -22.5f}, s));
    EXPECT_TRUE(AtPoint(s).Green()) << "the ground around it";
    ASSERT_TRUE(OnScreen({3, 1, -21}, s));
    Rgb seen = AtPoint(s);
    EXPECT_TRUE(seen.g > seen.r + 10 && seen.g > seen.b + 10) << "the grass through the see-through part: " << seen.r << "," << seen.g << "," << seen.b;
    ASSERT_TRUE(OnScreen({-3, 1, -21}, s));
    EXPECT_TRUE(LooksLike(AtPoint(s), {0.1f, 0.3f, 0.9f, 1})) << "the sunk part above the ground";
    // the sunk part's face below the ground shows where the ground in front of it is
    ASSERT_TRUE(OnScreen({-3, -1.5f, -21}, s));
    EXPECT_TRUE(AtPoint(s).Green()) << "the ground hides what is below it";
    // the see-through part lightens the grass seen through it above the ground, not below it
    Vec2 through, under, beside;
    ASSERT_TRUE(OnScreen({0, 0.3f, -29.6f}, through));
    ASSERT_TRUE(OnScreen({0, -0.3f, -29.6f}, under));
    ASSERT_TRUE(OnScreen({1, 0, -29}, beside));
    Rgb grass = AtPoint(beside), below = AtPoint(under);
    EXPECT_GT(AtPoint(through).Diff(grass), 60) << "the see-through part above the ground";
    EXPECT_TRUE(below.Green() && below.Diff(grass) < 30) << "the ground hides the see-through part below it: " << below.r << "," << below.g << ","
                                                          << below.b;
}

TEST_F(PitchDrawTest, TheSkyShowsOnlyAboveTheHorizonAndTheGroundUpToItsFarEdge) {
    // low, looking down the field: its far end (with the apron, at z = -282) lies a few pixels
    // under the horizon, in the sky's cells that cross it
    Start("[" + ShotCamera({0, 3, -60}, {2, 180, 0}) + ", " + LevelPitch() + "]");
    Draw();
    Save("pitch_horizon");
    int ground = 0, sky = 0;
    for (float x = -60; x <= 60; x += 6) {
        Vec2 far, horizon;
        if (!OnScreen({x, 0, -279}, far)) continue;
        ASSERT_TRUE(OnScreen({x * 50, 3, -60 - 10000}, horizon, 0));
        ASSERT_GT(far.y - horizon.y, 2) << "the far end shows under the horizon";
        Rgb g = AtPoint(far), up = At(static_cast<int>(far.x), static_cast<int>(horizon.y) - 3);
        EXPECT_TRUE(g.Green()) << "the ground near its far end at x " << x << ": " << g.r << "," << g.g << "," << g.b;
        EXPECT_TRUE(up.b > up.r + 25 && up.b > up.g) << "the sky over the horizon at x " << x << ": " << up.r << "," << up.g << "," << up.b;
        ground += g.Green();
        sky++;
    }
    EXPECT_GE(ground, 5);
    EXPECT_GE(sky, 5);
}

TEST_F(PitchDrawTest, TheStandsStandOnTheGroundAndTheirCrowdFadesIntoTheFogByItsDistance) {
    // a long stand behind the goal, seen along its length from near one end
    const std::string entities = "[" + ShotCamera({105, 6, 5}, {0, -80, 0}) + ", " + LevelPitch() +
                                 R"(, { "name": "Stands", "position": [0, 0, 30], "scale": [600, 24, 16], "mesh": { "mesh": "stands" } }])";
    const Color fog{0.62f, 0.75f, 0.9f, 1};
    Start(entities, R"({ "fog": false })");
    Draw();
    std::vector<uint8_t> clear = pixels;
    Start(entities, R"({ "fog": true, "fogStart": 160, "fogEnd": 420, "fogColor": [0.62, 0.75, 0.9, 1] })");
    Draw();
    Save("stands_fog");
    const Vec3 camera{105, 6, 5};
    // the crowd's slope rises from (y, z) = (0, 30) to (11, 36.7); its middle
    int partly = 0;
    for (float x = 95; x >= -290; x -= 10) {
        Vec3 p{x, 5.5f, 33.2f};
        Vec2 s;
        if (!OnScreen(p, s)) continue;
        float f = std::clamp((420 - (p - camera).Length()) / 260, 0.0f, 1.0f);
        const uint8_t* c = &clear[(static_cast<size_t>(s.y) * width + static_cast<size_t>(s.x)) * 4];
        Rgb seen = AtPoint(s);
        const int got[3] = {seen.r, seen.g, seen.b};
        const float fc[3] = {fog.r, fog.g, fog.b};
        for (int k = 0; k < 3; k++) {
            float want = fc[k] * 255 * (1 - f) + c[k] * f;
            EXPECT_NEAR(got[k], want, 4) << "channel " << k << " of the crowd at x " << x << " (fog " << f << ")";
        }
        partly += f > 0.1f && f < 0.95f;
    }
    EXPECT_GE(partly, 4) << "crowd seen partly fogged";
    // the crowd right above its foot, the ground right under it on screen
    Vec2 foot, base;
    ASSERT_TRUE(OnScreen({0, 0.6f, 30.05f}, foot));
    ASSERT_TRUE(OnScreen({0, 0, 29.67f}, base));
    ASSERT_GT(base.y - foot.y, 3);
    Rgb crowd = AtPoint(foot), front = At(static_cast<int>(base.x), static_cast<int>(base.y) + 3);
    EXPECT_FALSE(crowd.Green() || crowd.b > crowd.r + 25) << "the crowd at the foot of the stand: " << crowd.r << "," << crowd.g << "," << crowd.b;
    EXPECT_TRUE(front.Green()) << "the ground in front of it: " << front.r << "," << front.g << "," << front.b;
}
