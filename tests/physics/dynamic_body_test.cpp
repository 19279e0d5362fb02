// Dynamic bodies: resting solid colliders stop them as walls do, at every speed and frame
// time, and still report the bump; other bodies and triggers pass through.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/support/physics_support.h"

using nlohmann::json;
using physics_test::World;

namespace {

// A thin solid wall at x = 1 (0.05 thick) and a body left of it.
json wallAndCrawler(bool dynamic, bool wallIsTrigger = false, bool circle = true) {
    // Both shapes reach 0.2 to the right of their centre (radius 0.2, or half of 0.4), so one
    // expected resting x serves circle and box alike.
    json shape = circle ? json{{"type", "CircleCollider"}, {"radius", 0.2}}
                        : json{{"type", "BoxCollider"}, {"size", {0.4, 0.3}}};
    return json::array(
        {{{"name", "Wall"},
          {"position", {1, 0}},
          {"components",
           {{{"type", "BoxCollider"}, {"size", {0.05, 6}}, {"isTrigger", wallIsTrigger}},
            {{"type", "PhysicsRecorder"}}}}},
         {{"name", "Crawler"},
          {"position", {0, 0}},
          {"components",
           {shape, {{"type", "Body"}, {"dynamic", dynamic}}, {{"type", "PhysicsRecorder"}}}}}});
}

// Matches the whole line, so a report written by the wall's own recorder, with the names the other
// way round, is not counted as the crawler's.
int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines)
        n += l == line;
    return n;
}

// Moves the crawler right by speed * dt before every step, as a component's update would,
// for one second of game time.
std::vector<std::string> crawl(World& w, float speed, float dt) {
    return w.during([&] {
        for (float t = 0; t < 1; t += dt) {
            auto& tr = w.at("Crawler").transform();
            // The whole displacement is made before the step, so the step has to deal with a body
            // that may already be past the wall. At speed 900 and dt 0.1 this is a jump of 90
            // units over a wall 0.05 thick.
            tr.setPosition(tr.position() + engine::Vec3{speed * dt, 0, 0});
            w.engine.step(dt);
        }
    });
}

TEST(DynamicBody, AThinWallStopsItAtEverySpeedAndFrameTime) {
    for (bool circle : {true, false})
        for (float speed : {0.6f, 5.0f, 40.0f, 900.0f})
            for (float dt : {1.0f / 60, 1.0f / 20, 0.1f}) {
                SCOPED_TRACE(std::string(circle ? "circle" : "box") + " speed " +
                             std::to_string(speed) + " dt " + std::to_string(dt));
                World w(wallAndCrawler(true, false, circle));
                const auto heard = crawl(w, speed, dt);
                const float x = w.at("Crawler").transform().position().x;
                const float halfWidth = circle ? 0.2f : 0.2f;
                // One second covers about speed units, and the body's right side meets the wall
                // once its centre reaches 1 - 0.025 - 0.2 = 0.775. Speed 0.6 ends near 0.6 and
                // never touches; 5 and above must be stopped.
                if (speed * 1.0f < 1 - 0.025f - halfWidth) {
                    EXPECT_LT(x, 0.8f) << "too slow to reach the wall in a second";
                    continue;
                }
                // Together the two bounds put the right side between 0.965 and 0.976, with the
                // wall's face at 0.975, so stopping well short fails as surely as passing through.
                EXPECT_LE(x + halfWidth, 1 - 0.025f + 1e-3f) << "stopped at the wall's face";
                EXPECT_GT(x + halfWidth, 1 - 0.025f - 0.01f) << "right against it";
                EXPECT_GE(count(heard, "Crawler hit Wall"), 1) << "the bump is reported";
            }
}

TEST(DynamicBody, OnlyDynamicBodiesAreStoppedAndTriggersNeverStopAnything) {
    struct Case {
        const char* name;
        bool dynamic, wallIsTrigger;
        bool stopped;
    };
    // Speed 3 for a second ends near x = 3 when nothing stops the body, so x < 1 tells the
    // outcomes apart. Each step moves only 0.05, so even a body that passes through overlaps the
    // wall for several steps and the contact can be seen.
    for (Case c : {Case{"a body that is not dynamic", false, false, false},
                   Case{"a trigger wall", true, true, false},
                   Case{"a dynamic body at a solid wall", true, false, true}}) {
        SCOPED_TRACE(c.name);
        World w(wallAndCrawler(c.dynamic, c.wallIsTrigger));
        const auto heard = crawl(w, 3, 1.0f / 60);
        const float x = w.at("Crawler").transform().position().x;
        EXPECT_EQ(x < 1, c.stopped) << x;
        const bool reported =
            count(heard, c.wallIsTrigger ? "Crawler enter Wall" : "Crawler hit Wall") >= 1;
        EXPECT_TRUE(reported) << "the contact is reported either way";
    }
}

TEST(DynamicBody, ACornerOfTwoWallsHoldsItAndItSlidesAlongAWall) {
    json objects = wallAndCrawler(true);
    objects.push_back({{"name", "Floor"},
                       {"position", {0, -1}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {6, 0.05}}}}}});
    World w(objects);
    auto& tr = w.at("Crawler").transform();
    // Unhindered, 240 moves of 0.02 would carry it 4.8 units along each axis, far beyond both
    // walls.
    for (int i = 0; i < 240; ++i) { // down and right, into the corner
        tr.setPosition(tr.position() + engine::Vec3{0.02f, -0.02f, 0});
        w.engine.step(1.0f / 60);
    }
    // A copy, not a reference, so the height in the corner is still known after the next loop has
    // moved the body.
    const engine::Vec3 p = tr.position();
    EXPECT_NEAR(p.x, 1 - 0.025f - 0.2f, 0.01f);
    EXPECT_NEAR(p.y, -1 + 0.025f + 0.2f, 0.01f);
    // Along the wall, away from the corner: it follows the wall's face.
    for (int i = 0; i < 60; ++i) {
        // Still pushes into the wall while moving up. Sixty moves of 0.02 make 1.2 units, so a
        // rise of more than 1 shows that the blocked x movement does not hold back y.
        tr.setPosition(tr.position() + engine::Vec3{0.02f, 0.02f, 0});
        w.engine.step(1.0f / 60);
    }
    EXPECT_NEAR(tr.position().x, 1 - 0.025f - 0.2f, 0.01f);
    EXPECT_GT(tr.position().y, p.y + 1);
}

} // namespace
