// The 3D world as the renderer draws it: where things show must agree with WorldToScreen, the
// pitch fills the ground, the ball spins and casts a shadow, effects play for about a second.

#include <cmath>

#include "DesktopFixture.h"
#include "platform/Projection.h"

// Builds small scenes as JSON text, draws them and judges the picture by the colours it finds at
// chosen pixels. Pitch and Ball return bare entity objects, so a test joins them with commas
// inside its own square brackets for Start. Pixels are read after a Draw, and a change to the
// world needs another Draw before it can be seen. The shared camera stands at height 4, tilted 8
// degrees down and looking toward +z, where the pitch ends at -25 + 130 / 2 = 40, the goal's own
// z.
static std::string Pitch() {
    return R"({ "name": "Main Camera", "tag": "MainCamera", "position": [0, 4, 0], "rotation": [8, 0, 0],
                "camera": { "fov": 60, "near": 0.3, "far": 400 } },
              { "name": "Pitch", "position": [0, 0, -25], "scale": [163, 1, 130], "mesh": { "mesh": "pitch" } },
              { "name": "Goal", "position": [0, 0, 40], "mesh": { "mesh": "goal" } })";
}

// The extra text lands right after the collider's closing brace, so a non-empty one must begin
// with its own comma. Gravity is off, so the ball does not fall from the spot a test projects.
static std::string Ball(const Vec3& at, const std::string& extra = "") {
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  R"({ "name": "Ball", "position": [%g, %g, %g], "mesh": { "mesh": "ball" },
                       "body": { "kind": "dynamic", "mass": 0.45, "useGravity": false },
                       "collider": { "shape": "sphere", "radius": 0.5 } %s })",
                  at.x, at.y, at.z, extra.c_str());
    return buf;
}

class RenderTest : public DesktopTest {
protected:
    Vec2 Screen(const Vec3& p) {
        Vec2 s;
        EXPECT_TRUE(WorldToScreen(*game->MainCamera(), p, width, height, s));
        return s;
    }
    // Of the pixels in a square around a point, the fraction that passes a test.
    template <class F>
    float Share(Vec2 c, int half, F test) const {
        // The square is 2 * half + 1 pixels a side, so half = 4 counts 81 pixels; n is at least 1
        // for any half from 0 up.
        int n = 0, hit = 0;
        for (int y = static_cast<int>(c.y) - half; y <= static_cast<int>(c.y) + half; y++) {
            for (int x = static_cast<int>(c.x) - half; x <= static_cast<int>(c.x) + half; x++) {
                n++;
                hit += test(At(x, y));
            }
        }
        return static_cast<float>(hit) / n;
    }
};

TEST_F(RenderTest, TheBallShowsWhereWorldToScreenPutsIt) {
    const Vec3 spots[] = {{0, 0.5f, 12}, {-3, 0.5f, 15}, {2.5f, 2, 18}};
    for (const Vec3& at : spots) {
        Start("[" + Pitch() + ", " + Ball(at) + "]");
        Draw();
        Vec2 s = Screen(at);
        EXPECT_GT(Share(s, 4, [](Rgb c) { return c.BallColoured(); }), 0.9f) << "ball at " << at.x << "," << at.y << "," << at.z;
        // a ball's width to the side there is no ball
        Vec2 side = Screen(at + Vec3{1.2f, 0, 0});
        // The point lies 1.2 from the centre of a ball of radius 0.5, leaving 0.7 of clear space;
        // of the 25 pixels at most 4 may look like the ball.
        EXPECT_LT(Share(side, 2, [](Rgb c) { return c.BallColoured(); }), 0.2f) << at.x << "," << at.y << "," << at.z;
        // A picture mirrored by the renderer and WorldToScreen alike would pass the checks above,
        // so this one ties the side to the world's own axis.
        if (at.x < 0) {
            EXPECT_LT(s.x, width / 2) << "+x is to the right";
        }
        if (at.x == 0 && at.y == 0.5f) Save("ball_scene");
    }
}

TEST_F(RenderTest, TheGroundIsPitchGreenAndTheSkyAbove) {
    Start("[" + Pitch() + "]");
    Draw();
    int green = 0, n = 0;
    for (int y = height * 2 / 3; y < height; y += 3) {
        for (int x = 0; x < width; x += 3, n++) green += At(x, y).Green();
    }
    // One sampled pixel in ten may be something else, which leaves room for the white lines.
    EXPECT_GT(green, n * 9 / 10);
    Rgb sky = At(width / 2, 2);
    EXPECT_GT(sky.b, sky.r + 40) << "a blue sky at the top";
    // the goal's white frame stands on the goal line
    Vec2 post = Screen({8.95f, 3, 40});
    // Nine pixels are looked at and three bright ones are enough, since the post is thin.
    EXPECT_GT(Share(post, 1, [](Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; }), 0.3f);
}

TEST_F(RenderTest, TheBallSpinsWithItsRotationAndCastsAShadow) {
    Vec3 at{0, 0.5f, 10};
    Start("[" + Pitch() + ", " + Ball(at) + "]");
    Draw();
    Vec2 c = Screen(at);
    // A copy, because the next Draw replaces the pixels. No tick runs between the two draws, so
    // only the rotation differs.
    std::vector<uint8_t> before = pixels;
    game->world.Find("Ball")->SetRotation(Quat::Euler(40, 25, 0));
    Draw();
    int changed = 0, n = 0;
    for (int y = static_cast<int>(c.y) - 20; y <= c.y + 20; y++) {
        for (int x = static_cast<int>(c.x) - 20; x <= c.x + 20; x++, n++) {
            size_t i = static_cast<size_t>((y * width + x) * 4);
            // Only the red channel is compared; the bytes widen to int before the subtraction, so
            // a negative difference does not wrap.
            changed += std::abs(before[i] - pixels[i]) > 60;
        }
    }
    EXPECT_GT(changed, n / 10) << "the pattern turns with the ball";

    // the ground just in front of the ball is darker than without the ball
    Vec2 under = Screen({0, 0, at.z - 0.4f});
    // The sight line from the camera to this point passes about 0.62 from the ball's centre,
    // outside its radius of 0.5, so the pixel shows ground and not the ball.
    Rgb shade = At(static_cast<int>(under.x), static_cast<int>(under.y));
    game->world.Find("Ball")->SetActive(false);
    Draw();
    Rgb open = At(static_cast<int>(under.x), static_cast<int>(under.y));
    EXPECT_LT(shade.g, open.g - 15);

}

// The ball's panels come from a baked cube map: wherever the ball is turned, the black pentagons
// show around an icosahedron's vertices and the white hexagons around a dodecahedron's.
TEST_F(RenderTest, TheBallsPanelsShowWhereAFootballHasThem) {
    const float phi = 1.618034f, iphi = 1 / phi;
    // The four sign pairs give 4 * 3 = 12 icosahedron vertices and, with the cube's corners, 4 * 3
    // + 8 = 20 dodecahedron ones. Both solids are oriented alike: (1/phi, 0, phi) points to the
    // middle of the face (0, 1, phi), (0, -1, phi), (phi, 0, 1).
    std::vector<std::pair<Vec3, bool>> centres;  // direction, black
    for (float a : {-1.0f, 1.0f}) {
        for (float b : {-1.0f, 1.0f}) {
            for (Vec3 v : {Vec3{0, a, b * phi}, Vec3{a, b * phi, 0}, Vec3{b * phi, 0, a}}) centres.push_back({v.Normalized(), true});
            for (Vec3 v : {Vec3{a * iphi, 0, b * phi}, Vec3{0, a * phi, b * iphi}, Vec3{a * phi, b * iphi, 0}}) centres.push_back({v.Normalized(), false});
            for (float c : {-1.0f, 1.0f}) centres.push_back({Vec3{a, b, c}.Normalized(), false});
        }
    }
    ASSERT_EQ(centres.size(), 32u);
    const Vec3 at{0, 0.5f, 8};
    const Vec3 turns[] = {{0, 0, 0}, {40, 25, 0}, {-70, 130, 15}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {180, 45, 60}};
    for (const Vec3& turn : turns) {
        char extra[80];
        std::snprintf(extra, sizeof extra, R"(, "rotation": [%g, %g, %g])", turn.x, turn.y, turn.z);
        Start("[" + Pitch() + ", " + Ball(at, extra) + "]");
        Draw();
        // The same angles the scene gives the ball, so q carries each panel's direction from the
        // ball's own space to the world.
        Quat q = Quat::Euler(turn);
        Vec3 camera = game->MainCamera()->Position();
        int seen = 0;
        for (const auto& [local, black] : centres) {
            Vec3 n = q * local, p = at + n * 0.5f;
            // A cosine of 0.5 is 60 degrees: panels tilted further from the camera are too
            // foreshortened to sample at one pixel.
            if (Dot(n, (camera - p).Normalized()) < 0.5f) continue;  // round the side or behind
            Vec2 s = Screen(p);
            Rgb c = At(static_cast<int>(s.x), static_cast<int>(s.y));
            // Black is judged by its brightest channel and white by its darkest, so a strongly
            // tinted panel fails either way.
            int top = std::max({c.r, c.g, c.b}), bottom = std::min({c.r, c.g, c.b});
            if (black) {
                EXPECT_LT(top, 75) << "a pentagon at " << local.x << "," << local.y << "," << local.z << " turned " << turn.x << "," << turn.y << "," << turn.z;
            } else {
                EXPECT_GT(bottom, 95) << "a hexagon at " << local.x << "," << local.y << "," << local.z << " turned " << turn.x << "," << turn.y << "," << turn.z;
            }
            seen++;
        }
        // Keeps the skip above from passing a turn with nothing checked. A 60 degree cap is a
        // quarter of the sphere, roughly 8 of the 32 panels.
        EXPECT_GE(seen, 6) << "the panels facing the camera";
    }
}

TEST_F(RenderTest, AnUnknownMeshIsAMagentaBoxLoggedOnce) {
    Start("[" + Pitch() + R"(, { "name": "Thing", "position": [0, 2, 12], "mesh": { "mesh": "no-such-mesh" } }])");
    Draw();
    Draw();
    Rgb c = At(static_cast<int>(Screen({0, 2, 12}).x), static_cast<int>(Screen({0, 2, 12}).y));
    EXPECT_GT(c.r, 120);
    EXPECT_GT(c.b, 120);
    EXPECT_LT(c.g, 60);
    // Two draws and one log line: the warning must not repeat with each frame.
    EXPECT_EQ(LogCount("no-such-mesh"), 1);
}

TEST_F(RenderTest, AnEffectPlaysForAboutASecondFromItsCreation) {
    // Copied before Start, so the effect's definition is in place when the scene loads. copy_file
    // throws if the target already exists.
    std::filesystem::copy_file(std::filesystem::path(ZV_CONTENT_DIR) / "effects.json", dir / "content" / "effects.json");
    Start("[" + Pitch() + R"(, { "name": "Coins", "position": [0, 1, 10], "mesh": { "mesh": "fx_coins" } }])");
    auto gold = [](Rgb c) { return c.r > 190 && c.g > 130 && c.b < 110; };
    // A 601 by 601 square around the screen's middle, wide enough for scattered coins; a share of
    // 0.002 is about 720 pixels.
    auto goldShare = [&] { return Share({static_cast<float>(width / 2), static_cast<float>(height / 2)}, 300, gold); };
    while (game->time.time < 0.3) game->Tick(1.0f / 60);
    Draw();
    Save("effect_coins");
    EXPECT_GT(goldShare(), 0.002f);
    while (game->time.time < 1.2) game->Tick(1.0f / 60);
    Draw();
    // An exact zero is sound here, as no hits gives 0 / n; it also means that nothing else in the
    // square counts as gold.
    EXPECT_EQ(goldShare(), 0.0f) << "the burst is over";
}
