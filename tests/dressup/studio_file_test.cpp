// The studio's shipped "HairMaking" against what the dress-up scenes expect of the character
// it carries: each front view's direct children carry the parts' names ("Crown" child 2,
// "Neckless" child 4, "Dress" showing nothing, "DefualtDress" shown, "Eyes" with the eye shadow as
// child 1), the carried root stands two levels above "Blush", and the front views and their
// parts stand where the dress-up scenes' own characters do, so the scene's lenses, lips and
// wigs and every item picture fit her too.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/loader.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/sprite.h"
#include "game/studio/making_manager.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using nlohmann::json;

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

// A scene file's objects, built without running them: what the designer placed.
struct Built {
    explicit Built(const std::string& scene) {
        engine::log::setEcho(false);
        engine::Engine::Config config;
        config.contentDir = kContent;
        engine_ = std::make_unique<engine::Engine>(config);
        const json* file = engine_->scenes().sceneFile(scene);
        if (!file) throw std::runtime_error("no scene file " + scene);
        engine::SceneLoader loader(
            *engine_, [this](const std::string& p) { return engine_->scenes().prefabFile(p); });
        loader.build(*file, "scenes/" + scene + ".json");
    }
    std::unique_ptr<engine::Engine> engine_;
};

// Whether the part shows a picture: its drawing on and a picture to draw.
bool drawn(const GameObject& o) {
    auto* s = o.getComponent<engine::Sprite>();
    return s && s->enabled() && !s->sprite.empty();
}

// Where a part stands from its front view, and the front view in the world.
Vec3 from(const GameObject& o, const GameObject& front) {
    return o.transform().position() - front.transform().position();
}

void expectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

TEST(StudioFile, TheStudiosFrontViewsCarryThePartsTheDressUpDresses) {
    Built making("HairMaking");
    auto managers = making.engine_->findComponents<game::MakingManager>(true);
    if (managers.empty()) GTEST_SKIP() << "HairMaking has no MakingManager yet (a placeholder)";
    game::MakingManager& studio = *managers.front();
    ASSERT_TRUE(studio._char_vorla) << "_char_vorla is not set";
    ASSERT_FALSE(studio.FrontCharacters.empty());

    // The dress-up scene's own character: where she stands and where her parts are.
    std::map<std::string, Vec3> parts;
    Vec3 stands;
    {
        Built dress("DressUp");
        GameObject* front = dress.engine_->find("Bride/1");
        ASSERT_NE(front, nullptr);
        stands = front->transform().position();
        for (auto& c : front->children())
            parts[c->name()] = from(*c, *front);
        parts["Eyes/1"] = from(front->findChild("Eyes")->child(1), *front);
    }

    for (size_t i = 0; i < studio.FrontCharacters.size(); ++i) {
        GameObject* front = studio.FrontCharacters[i].get();
        SCOPED_TRACE("FrontCharacters[" + std::to_string(i) + "]");
        ASSERT_NE(front, nullptr);
        auto child = [&](const char* name) { return front->findChild(name); };
        for (const char* name :
             {"Blush", "Crown", "EarRing", "Neckless", "Dress", "DefualtDress", "Eyes"})
            ASSERT_NE(child(name), nullptr) << name << " is not a direct child";
        EXPECT_EQ(front->child(2).name(), "Crown");
        EXPECT_EQ(front->child(4).name(), "Neckless");
        EXPECT_FALSE(drawn(*child("Dress")));
        EXPECT_TRUE(drawn(*child("DefualtDress")));
        ASSERT_GE(child("Eyes")->childCount(), 2) << "the eye shadow is child 1 of Eyes";
        EXPECT_NE(child("Eyes")->child(1).getComponent<engine::Sprite>(), nullptr);
        GameObject* root = child("Blush")->parent()->parent();
        EXPECT_EQ(root, studio._char_vorla.get()) << "the carried root, two levels above Blush";

        expectNear(front->transform().position(), stands, "stands where the dress-up's do");
        for (const char* name : {"Blush", "Crown", "EarRing", "Neckless", "Dress", "DefualtDress"})
            expectNear(from(*child(name), *front), parts[name], name);
        expectNear(from(child("Eyes")->child(1), *front), parts["Eyes/1"], "the eye shadow");
        EXPECT_EQ(front->transform().lossyScale(), Vec3(1, 1, 1)) << "drawn at scale 1";
    }
}

} // namespace
