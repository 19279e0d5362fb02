// Starts the game-analytics service when its scene starts: once a run, and only after the
// privacy policy was accepted (the launch holds every service until then).
#pragma once
#include "engine/core/engine.h"

namespace game {

class StartAnalytics : public engine::Component {
    SALON_COMPONENT(StartAnalytics)
public:
    void start() override;
};

} // namespace game
