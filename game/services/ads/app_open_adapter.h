// Placed in a scene: from the second query of the app's life on, the first app-open ad that
// finishes loading while this is enabled is shown (through the manager's timer).
#pragma once
#include "engine/core/engine.h"

namespace game {

class AppOpenAdapter : public engine::Component {
    SALON_COMPONENT(AppOpenAdapter)
public:
    void start() override;
    void onDisable() override;
};

} // namespace game
