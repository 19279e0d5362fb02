// Test fixtures for the driver's end-to-end tests (tests/e2e/fixtures): two small component
// types with one field of every kind, statics, methods with each argument kind, a sequence
// and pointer counters. No game content uses them.
#include <string>
#include <vector>

#include "engine/core/content_error.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/tween/tween.h"
#include "platform/platform.h"

namespace driver::fixtures {

class DriverFixtureProbe final : public engine::Component {
    SALON_COMPONENT(DriverFixtureProbe)
public:
    static int totalBumps;
    static std::string lastLabel;

    bool flag = false;
    int count = 0;
    float speed = 1;
    std::string label;
    engine::Vec3 offset{0, 0, 0};
    engine::Color tint;
    engine::Ref<engine::GameObject> target;
    engine::Event onPing;
    std::vector<std::string> names;
    std::string adResult; // how the last fixture ad left the screen: "closed" or "completed"
    bool fillSeen = false;
    float delaySeen = 0;

    void Bump() {
        ++count;
        ++totalBumps;
    }
    void Add(int n) { count += n; }
    void Scale(float f) { speed *= f; }
    void SetLabel(std::string s) {
        label = s;
        lastLabel = std::move(s);
    }
    void SetFlag(bool on) { flag = on; }
    void Aim(engine::GameObject* o) { target = o; }
    void Ping() { onPing.invoke(); }
    void Fail() { engine::contentError("the fixture was told to fail"); }
    // Adds 100 after one second of game time.
    engine::Task Later() {
        co_await engine::wait(1.0f);
        count += 100;
    }
    // Shows the target after half a second of game time.
    engine::Task Reveal() {
        co_await engine::wait(0.5f);
        target->setActive(true);
    }
    // Moves the object to the origin over one second.
    void Glide() { engine::tween::moveXY(gameObject(), {0, 0}, 1.0f); }
    // Puts a full-screen ad of that format on the simulated screen.
    void ShowAd(std::string format) {
        platform::ads::FullScreenShow show;
        show.format = platform::ads::parseFormat(format).value_or(platform::ads::Format::Rewarded);
        show.unit = "fixture";
        engine::Ref<DriverFixtureProbe> self(this);
        show.onEnd = [self](bool completed) {
            if (self) self->adResult = completed ? "completed" : "closed";
        };
        if (!platform::adScreen().present(std::move(show)))
            engine::contentError("an ad is on screen already");
    }
    // Reads what the simulated network "network/format/unit" would do with a load now.
    void ReadFill(std::string which) {
        auto a = which.find('/'), b = which.find('/', a == std::string::npos ? a : a + 1);
        auto network = platform::ads::parseNetwork(which.substr(0, a));
        auto format = platform::ads::parseFormat(
            a == std::string::npos ? ""
                                   : which.substr(a + 1, b == std::string::npos ? b : b - a - 1));
        if (!network || !format) engine::contentError("not network/format/unit: " + which);
        auto behaviour = platform::adFill().lookup(
            *network, *format, b == std::string::npos ? "" : which.substr(b + 1));
        fillSeen = behaviour.fill;
        delaySeen = static_cast<float>(behaviour.delay);
    }
    engine::Task FailInSequence() {
        engine::contentError("the fixture's sequence was told to fail");
        co_return;
    }
};

int DriverFixtureProbe::totalBumps = 0;
std::string DriverFixtureProbe::lastLabel;

SALON_REFLECT(DriverFixtureProbe, r) {
    r.field("flag", &DriverFixtureProbe::flag);
    r.field("count", &DriverFixtureProbe::count);
    r.field("speed", &DriverFixtureProbe::speed);
    r.field("label", &DriverFixtureProbe::label);
    r.field("offset", &DriverFixtureProbe::offset);
    r.field("tint", &DriverFixtureProbe::tint);
    r.field("target", &DriverFixtureProbe::target);
    r.field("onPing", &DriverFixtureProbe::onPing);
    r.field("names", &DriverFixtureProbe::names);
    r.field("adResult", &DriverFixtureProbe::adResult);
    r.field("fillSeen", &DriverFixtureProbe::fillSeen);
    r.field("delaySeen", &DriverFixtureProbe::delaySeen);
    r.staticField("totalBumps", &DriverFixtureProbe::totalBumps);
    r.staticField("lastLabel", &DriverFixtureProbe::lastLabel);
    r.method("Bump", &DriverFixtureProbe::Bump);
    r.method("Add", &DriverFixtureProbe::Add);
    r.method("Scale", &DriverFixtureProbe::Scale);
    r.method("SetLabel", &DriverFixtureProbe::SetLabel);
    r.method("SetFlag", &DriverFixtureProbe::SetFlag);
    r.method("Aim", &DriverFixtureProbe::Aim);
    r.method("Ping", &DriverFixtureProbe::Ping);
    r.method("Fail", &DriverFixtureProbe::Fail);
    r.method("Later", &DriverFixtureProbe::Later);
    r.method("Reveal", &DriverFixtureProbe::Reveal);
    r.method("Glide", &DriverFixtureProbe::Glide);
    r.method("ShowAd", &DriverFixtureProbe::ShowAd);
    r.method("ReadFill", &DriverFixtureProbe::ReadFill);
    r.method("FailInSequence", &DriverFixtureProbe::FailInSequence);
}

// Counts the pointer reports its object's collider receives.
class DriverFixturePointer final : public engine::Component {
    SALON_COMPONENT(DriverFixturePointer)
public:
    int downs = 0, drags = 0, ups = 0, clicks = 0;
    engine::Vec3 moved{0, 0, 0}; // sum of the drag deltas

    void onPointerDown(const engine::PointerEvent&) override { ++downs; }
    void onPointerDrag(const engine::PointerEvent& e) override {
        ++drags;
        moved += e.delta;
    }
    void onPointerUp(const engine::PointerEvent&) override { ++ups; }
    void onPointerClick(const engine::PointerEvent&) override { ++clicks; }
};

SALON_REFLECT(DriverFixturePointer, r) {
    r.field("downs", &DriverFixturePointer::downs);
    r.field("drags", &DriverFixturePointer::drags);
    r.field("ups", &DriverFixturePointer::ups);
    r.field("clicks", &DriverFixturePointer::clicks);
    r.field("moved", &DriverFixturePointer::moved);
}

} // namespace driver::fixtures
