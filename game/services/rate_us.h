// The rate panel: offered at the 3rd start of a rate component in a run, then at every 2nd
// start after it (5th, 7th, ...), until the player has gone to the store from it once.
#pragma once
#include "engine/core/engine.h"

namespace game {

class RateUs : public engine::Component {
    SALON_COMPONENT(RateUs)
public:
    engine::Ref<engine::GameObject> oth; // the panel
    static inline int counter = 1;       // rate-component starts in this run, from 1

    void start() override;
    void HideAllPanel();
    void GoingToStore(); // the store page itself is opened by the button's next binding
};

} // namespace game
