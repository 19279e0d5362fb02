#include "game/washing/shell_calls.h"

#include "engine/core/reflect.h"

namespace game::washing {

namespace {

// The running scene's one component of the type, or a content error that names it.
engine::Component& sceneComponent(const char* typeName) {
    const engine::TypeInfo* type = engine::types::find(typeName);
    if (type) {
        auto found = engine::engine().findComponents(*type, false);
        if (!found.empty()) return *found.front();
    }
    engine::contentError(std::string("no ") + typeName + " in the scene");
}

void callOn(engine::Component& c, const char* method, const engine::Value& arg = {}) {
    if (!c.call(method, arg))
        engine::contentError(std::string(c.typeName()) + " has no operation " + method);
}

} // namespace

void playCompleteEffect() { callOn(sceneComponent("SoundManager_Own"), "P_Complete"); }

void updateCoins(int coins) { callOn(sceneComponent("Economy"), "UpdateCoins", coins); }

engine::Component* helperOf(const engine::GameObject& object, const char* helperType) {
    return object.getComponent(helperType);
}

void enableHelper(engine::GameObject& object, const char* helperType, const std::string& what) {
    engine::Component* helper = helperOf(object, helperType);
    if (!helper) engine::contentError(what + " (" + object.path() + ") has no " + helperType);
    helper->setEnabled(true);
}

} // namespace game::washing
