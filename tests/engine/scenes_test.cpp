// Scene switching: the build catalogue, loads by name and position, async loads and objects
// kept across loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/support/probes.h"

using namespace probes;
using engine::GameObject;
using engine::Ref;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Starts each test in scene First, with a probe labelled F on Host, and offers Second with a probe
// labelled S. Both scenes are registered as JSON in memory, so these tests need no files. The
// probes write their calls to the journal and the scene changes go to a list, which together show
// the order of events.
class Scenes : public EngineTest {
protected:
    void SetUp() override {
        auto& s = eng().scenes();
        s.registerScene("First", json::parse(R"({"objects": [
            {"name": "Host", "components": [{"type": "TProbe", "label": "F"}]}]})"));
        s.registerScene("Second", json::parse(R"({"objects": [
            {"name": "Guest", "components": [{"type": "TProbe", "label": "S"}]}]})"));
        s.setCatalogue({"First", "Second"});
        // Registered before the first load, so the list starts with ">First", the switch from no
        // scene.
        s.onActiveSceneChanged([this](const std::string& from, const std::string& to) {
            changes.push_back(from + ">" + to);
        });
        s.loadNow("First");
        // Clears the wake and enable calls of First from the journal; the list of changes is not
        // cleared, so ">First" stays in it.
        journal().clear();
    }
    // Runs `action` inside a component call, the way game code asks for a load.
    void fromAComponent(std::function<void(engine::Scenes&)> action) {
        auto& script = object("Host").addComponent<TScript>();
        bool done = false;
        // The lambda is mutable and carries its own copy of the flag, so the action runs in the
        // first update only, although the component is updated each frame.
        script.onUpdate = [action, done](TScript& self) mutable {
            if (done) return;
            done = true;
            action(self.engine().scenes());
        };
    }
    Lines changes;
};

TEST_F(Scenes, LoadByNameSwitchesAtTheEndOfTheFrame) {
    EXPECT_EQ(changes, (Lines{">First"}));
    EXPECT_EQ(eng().scenes().activeIndex(), 0);
    // The request is only noted here: First still gets its full frame before it is taken down.
    eng().scenes().load("Second");
    EXPECT_TRUE(eng().scenes().switchPending());
    eng().step(0.1f);
    // Second wakes and is enabled within the switch, but its start is absent because it belongs to
    // the next frame.
    EXPECT_EQ(journal(), (Lines{"F:start", "F:update", "F:late", "F:disable", "F:destroy",
                                "S:awake", "S:enable"}));
    EXPECT_EQ(eng().scenes().activeName(), "Second");
    EXPECT_EQ(eng().scenes().activeIndex(), 1);
    EXPECT_FALSE(eng().scenes().switchPending());
    EXPECT_EQ(eng().find("Host"), nullptr);
    EXPECT_NE(eng().find("Guest"), nullptr);
    EXPECT_EQ(changes, (Lines{">First", "First>Second"}));
}

TEST_F(Scenes, LoadByPositionAndReloadOfTheRunningScene) {
    eng().scenes().load(1);
    eng().step(0.1f);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
    // The Ref becomes empty when its object is destroyed. The name alone could not tell the old
    // guest from the new one, as both are called Guest.
    Ref<GameObject> guest = &object("Guest");
    eng().scenes().load(1); // a reload builds fresh objects
    eng().step(0.1f);
    EXPECT_FALSE(guest);
    EXPECT_NE(eng().find("Guest"), nullptr);
    EXPECT_EQ(changes, (Lines{">First", "First>Second", "Second>Second"}));
}

// Pairs one bad request with the end of the log line it must produce; the test supplies the part
// that names scene, object, component and method.
struct MissCase {
    const char* name;
    std::function<void(engine::Scenes&)> load;
    std::string what;
};
void PrintTo(const MissCase& c, std::ostream* os) { *os << c.name; }

class CatalogueMisses : public Scenes, public ::testing::WithParamInterface<MissCase> {};

TEST_P(CatalogueMisses, LeaveTheRunningSceneWithOneLine) {
    Ref<GameObject> host = &object("Host");
    // Asked from inside Update, the request fails with the full context in its line. The three
    // frames below also show that the failure doesn't stop the other components.
    fromAComponent(GetParam().load);
    engine::log::clear();
    eng().stepFrames(3, 0.1f);
    // Compares the whole log, not just its errors, so a second line of any kind would fail the
    // test.
    EXPECT_EQ(engine::log::lines(),
              (Lines{"content error: scene First, object Host, component TScript, method Update: " +
                     GetParam().what}));
    EXPECT_EQ(eng().scenes().activeName(), "First");
    EXPECT_FALSE(eng().scenes().switchPending());
    EXPECT_TRUE(host);
    EXPECT_EQ(notes("update").size(), 3u) << "the scene keeps running";
    EXPECT_EQ(changes, (Lines{">First"}));
}

// With two scenes the valid positions are 0 and 1, so 2 is the first one past the end. The
// asynchronous requests must fail with the same wording as the plain ones.
INSTANTIATE_TEST_SUITE_P(
    Engine, CatalogueMisses,
    ::testing::Values(MissCase{"Name", [](engine::Scenes& s) { s.load("Third"); },
                               "scene \"Third\" is not in the build"},
                      MissCase{"EmptyName", [](engine::Scenes& s) { s.load(""); },
                               "scene \"\" is not in the build"},
                      MissCase{"Position", [](engine::Scenes& s) { s.load(2); },
                               "build position 2 is not in the build (2 scenes)"},
                      MissCase{"NegativePosition", [](engine::Scenes& s) { s.load(-1); },
                               "build position -1 is not in the build (2 scenes)"},
                      MissCase{"AsyncName", [](engine::Scenes& s) { s.loadAsync("Third"); },
                               "scene \"Third\" is not in the build"},
                      MissCase{"AsyncPosition", [](engine::Scenes& s) { s.loadAsync(7); },
                               "build position 7 is not in the build (2 scenes)"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Scenes, MissAfterAGoodRequestKeepsTheGoodOne) {
    fromAComponent([](engine::Scenes& s) {
        // The good request is already pending when the bad one is refused, and a refusal must
        // leave it alone.
        s.load("Second");
        s.load("Nowhere");
    });
    engine::log::clear();
    eng().step(0.1f);
    EXPECT_EQ(contentErrors().size(), 1u);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
}

TEST_F(Scenes, SceneInTheBuildWithoutAFileKeepsTheRunningScene) {
    // Ghost is listed but was never registered, so the request itself is accepted and the failure
    // comes only when the switch looks for the scene.
    eng().scenes().setCatalogue({"First", "Second", "Ghost"});
    eng().scenes().load("Ghost");
    // Cleared after the request, so the line checked below must come from the step.
    engine::log::clear();
    eng().step(0.1f);
    EXPECT_EQ(contentErrors(),
              (Lines{"content error: scene Ghost: scene file is missing or unreadable"}));
    EXPECT_EQ(eng().scenes().activeName(), "First");
    // The new scene must be found before the old one is taken down; otherwise this failure would
    // leave no scene at all.
    EXPECT_NE(eng().find("Host"), nullptr);
}

TEST_F(Scenes, AsyncLoadHoldsActivationBackAndReportsProgress) {
    auto op = eng().scenes().loadAsync("Second");
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        eng().step(0.1f);
        progress.push_back(op->progress);
    }
    // Loading fills the first 0.9 in three steps of 0.3 and then waits there. The rest is added
    // only when the scene becomes active, so code waiting for 1 while holding activation back
    // would wait forever.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(eng().scenes().activeName(), "First");
    EXPECT_EQ(notes("update").size(), 6u) << "the running scene goes on meanwhile";
    op->allowSceneActivation = true;
    eng().step(0.1f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
    EXPECT_EQ(changes, (Lines{">First", "First>Second"}));
}

TEST_F(Scenes, AsyncLoadWithActivationAllowedFinishesByItself) {
    auto op = eng().scenes().loadAsync(1);
    // The same three-frame pace as above: two frames are not enough, and the third both completes
    // the load and switches.
    eng().stepFrames(2, 0.1f);
    EXPECT_FALSE(op->isDone);
    eng().step(0.1f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
}

TEST_F(Scenes, KeptObjectsSurviveLoadsWithTheirStateCallsAndSequences) {
    auto& keeper = eng().createObject("Keeper");
    auto& probe = keeper.addComponent<TProbe>();
    probe.label = "K";
    auto& script = eng().createObject("Part", &keeper).addComponent<TScript>();
    // Passing the child keeps the whole tree, because the mark goes on its root, Keeper.
    eng().dontDestroyOnLoad(script.gameObject()); // marks its root
    script.invokeRepeating("Tick", 0.1f, 0.1f);
    script.startCoroutine("Blink");
    Ref<TProbe> kept = &probe;
    eng().scenes().load("Second");
    eng().step(0.25f);
    eng().step(0.25f);
    EXPECT_TRUE(kept);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
    EXPECT_EQ(eng().find("Keeper/Part"), &script.gameObject());
    EXPECT_EQ(notes("destroy"), (Lines{"F:destroy"}));
    // The kept probe woke inside addComponent, before its label was set, and so it is recorded
    // with "?".
    EXPECT_EQ(notes("awake"), (Lines{"?:awake", "S:awake"})) << "no second wake for the kept";
    // The two steps cover 0.5 seconds with a tick due every 0.1, yet there are two ticks: a
    // repeating call runs once per frame and does not catch up.
    EXPECT_EQ(script.ticks, 2);
    // Scene objects are updated before kept ones in both frames, F before K and then S before K.
    EXPECT_EQ(notes("update"), (Lines{"F:update", "K:update", "S:update", "K:update"}));
    EXPECT_NE(std::find(journal().begin(), journal().end(), "blink@2"), journal().end());
    // Scene roots come first, then the kept ones.
    auto roots = eng().roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "Guest");
    EXPECT_EQ(roots[1]->name(), "Keeper");

    // A child later moved out to the top stays kept.
    auto& part = script.gameObject();
    // As a root of its own, Part no longer has Keeper above it to keep it alive, so it must carry
    // the mark itself.
    part.setParent(nullptr);
    eng().scenes().load("First");
    eng().step(0.1f);
    EXPECT_EQ(eng().find("Part"), &part);
}

TEST_F(Scenes, ObjectAddedToAKeptTreeAfterALoadStartsOnTime) {
    auto& keeper = eng().createObject("Keeper");
    eng().dontDestroyOnLoad(keeper);
    auto& script = keeper.addComponent<TScript>();
    script.onUpdate = [](TScript& self) {
        // Limits the request to the first frame; the component is kept and would otherwise ask
        // again after the switch.
        if (self.engine().time().frame != 1) return;
        // Asked in the frame of the switch: the start must not be lost to it.
        self.engine().scenes().load("Second");
        self.engine().createObject("Late", &self.gameObject()).addComponent<TProbe>().label = "L";
    };
    eng().stepFrames(3, 0.1f);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
    // L starts in the frame after it was added, exactly once, although the scene changed in
    // between.
    EXPECT_EQ(notes("start"), (Lines{"F:start", "L:start", "S:start"}));
}

TEST(ScenesOnDisk, CatalogueAndFilesComeFromTheContentFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("salon_scenes_" + std::to_string(::getpid()));
    // Clears what an interrupted run under the same process id may have left.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "prefabs");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Good", "Bad"]})";
    // The entry's own name replaces the prefab's, so the object must be found as D and not as Dot.
    std::ofstream(dir / "scenes/Good.json")
        << R"({"objects": [{"prefab": "dot", "name": "D"}, {"name": "Plain"}]})";
    std::ofstream(dir / "prefabs/dot.json") << R"({"objects": [{"name": "Dot"}]})";
    std::ofstream(dir / "scenes/Bad.json") << R"({"objects": [{"name": )";
    // This test does not use the engine fixture, so it has to silence and clear the shared log
    // itself.
    engine::log::setEcho(false);
    engine::log::clear();
    {
        engine::Engine::Config config;
        config.contentDir = dir.string();
        engine::Engine e(config);
        EXPECT_EQ(e.scenes().catalogue(), (Lines{"Good", "Bad"}));
        e.scenes().loadNow("Good");
        EXPECT_NE(e.find("D"), nullptr);
        EXPECT_NE(e.find("Plain"), nullptr);
        e.scenes().load("Bad");
        e.step(0.1f);
        EXPECT_EQ(e.scenes().activeName(), "Good") << "an unreadable file leaves the scene";
        EXPECT_NE(e.find("Plain"), nullptr);
        // One line, naming the scene and its file; the switch is counted as failed.
        auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u);
        // Checks only the start of the line, because the text after "malformed file: " depends on
        // where and how parsing failed.
        EXPECT_EQ(errors[0].rfind("content error: scene Bad: " +
                                      (dir / "scenes/Bad.json").string() + ": malformed file: ",
                                  0),
                  0u)
            << errors[0];
        EXPECT_EQ(e.scenes().failedSwitches(), 1);
        // The stored failure is the logged line without its "content error: " prefix.
        EXPECT_EQ("content error: " + e.scenes().lastSwitchFailure(), errors[0]);
        // A scene of the build whose file is gone: one line naming the file.
        e.scenes().setCatalogue({"Good", "Bad", "Gone"});
        engine::log::clear();
        e.scenes().load("Gone");
        e.step(0.1f);
        ASSERT_EQ(contentErrors().size(), 1u);
        EXPECT_NE(contentErrors()[0].find((dir / "scenes/Gone.json").string() + " is missing"),
                  std::string::npos)
            << contentErrors()[0];
        // The count adds up over the engine's life: the malformed file was the first failure and
        // the missing one is the second.
        EXPECT_EQ(e.scenes().failedSwitches(), 2);
    }
    fs::remove(dir / "build.json");
    engine::log::clear();
    {
        engine::Engine::Config config;
        config.contentDir = dir.string();
        // A missing catalogue is no reason to refuse to start: the engine comes up with an empty
        // one and logs a single line.
        engine::Engine e(config);
        EXPECT_TRUE(e.scenes().catalogue().empty());
        ASSERT_EQ(contentErrors().size(), 1u);
        EXPECT_NE(contentErrors()[0].find("build.json is missing"), std::string::npos);
    }
    fs::remove_all(dir);
}

} // namespace

TEST_F(Scenes, ALoadListsThePicturesItsFileNamesOnceEach) {
    // Sprites, a picture field of a game component and a prefab's picture; the renderer holds
    // exactly the atlas pages of these.
    eng().scenes().registerPrefab("coin", json::parse(R"({"objects": [
        {"name": "Coin", "components": [{"type": "Sprite", "sprite": "shared/coin"}]}]})"));
    eng().scenes().registerScene("Pictures", json::parse(R"({"objects": [
        {"name": "Bg", "components": [{"type": "Sprite", "sprite": "wash/bg"}]},
        {"name": "Again", "components": [{"type": "Sprite", "sprite": "wash/bg"}]},
        {"name": "Link", "components": [{"type": "TLinker", "picture": "wash/tool"}]},
        {"name": "Blank", "components": [{"type": "Sprite", "sprite": ""}]},
        {"prefab": "coin", "name": "Coin"}]})"));
    eng().scenes().setCatalogue({"First", "Second", "Pictures"});
    EXPECT_EQ(eng().scenes().activeSprites(), Lines{});
    eng().scenes().loadNow("Pictures");
    // wash/bg is named by two objects but listed once, and the order is alphabetical rather than
    // that of the file, where the coin comes last.
    EXPECT_EQ(eng().scenes().activeSprites(), (Lines{"shared/coin", "wash/bg", "wash/tool"}));
    eng().scenes().loadNow("Second");
    // The list is replaced by each load, so pictures of the scene before don't pile up.
    EXPECT_EQ(eng().scenes().activeSprites(), Lines{});
}

TEST_F(Scenes, ASceneSwitchesInOnlyOnceItsFilesAreThere) {
    // The browser fetches a later scene's pictures while the game runs: a load waits for
    // them and an asynchronous load's progress follows them.
    float there = 0.5f;
    // The callback reads the local variable by reference, so the test can change how much has
    // arrived between frames.
    eng().scenes().setReadiness(
        [&](const std::string& scene) { return scene == "Second" ? there : 1.0f; });
    eng().scenes().load("Second");
    // Half of the files is not enough, however many frames pass; the request stays pending without
    // failing.
    eng().stepFrames(5, 0.1f);
    EXPECT_EQ(eng().scenes().activeName(), "First");
    there = 1;
    eng().step(0.1f);
    EXPECT_EQ(eng().scenes().activeName(), "Second");

    there = 0;
    eng().scenes().loadNow("First");
    auto op = eng().scenes().loadAsync("Second");
    eng().stepFrames(5, 0.1f);
    EXPECT_FLOAT_EQ(op->progress, 0);
    there = 0.5f;
    eng().step(0.1f);
    // Loading covers 0.9 of the scale, so half of the files gives 0.5 * 0.9 = 0.45.
    EXPECT_FLOAT_EQ(op->progress, 0.45f);
    EXPECT_FALSE(op->isDone);
    there = 1;
    eng().step(0.1f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(eng().scenes().activeName(), "Second");
    // The engine outlives this function's locals, so the callback must be removed before the
    // variable it refers to is gone.
    eng().scenes().setReadiness(nullptr);
}
