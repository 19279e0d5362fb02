// The trigger areas on the washing tools that react to the targets on the head, as kit
// target sets: each shows or hides the target, switches its collider off so it counts once,
// counts it and moves the progress bar. The tool's completion check reads the count, which
// content and the driver know as `maskCounter` (`countMask` on the pump bottle).
#pragma once
#include "engine/core/engine.h"
#include "game/stations/station.h"

namespace game {

// What the counters share: every count moves the hub's bar one step.
class WashCounter : public stations::TargetSet {
    SALON_COMPONENT(WashCounter)
public:
    int contacts() const { return progress.count; }

protected:
    void counted(engine::GameObject& target) override;
    // The sound source of the counter's own object, if it has one.
    void playOwnSound(bool restart);
    static void playAnimation(engine::GameObject& target);
};

// A counter the tools reach through its static Instance: registered as soon as it is enabled
// (a tool may begin its stage from its own start, before this one's), at zero from its start.
template <class T> class RegisteredCounter : public WashCounter {
public:
    static inline engine::Ref<T> Instance;
    static T* instance() { return Instance.get(); }
    void onEnable() override { Instance = static_cast<T*>(this); }
    void start() override {
        Instance = static_cast<T*>(this);
        progress.count = 0;
    }
};

// Each counter's rules are its constructor.
class ShampoBottle final : public RegisteredCounter<ShampoBottle> {
    SALON_COMPONENT(ShampoBottle)
public:
    ShampoBottle();
};
class Shampoo_Vorla final : public RegisteredCounter<Shampoo_Vorla> {
    SALON_COMPONENT(Shampoo_Vorla)
public:
    Shampoo_Vorla();
};
class sponge final : public RegisteredCounter<sponge> {
    SALON_COMPONENT(sponge)
public:
    sponge();
};
class shower final : public RegisteredCounter<shower> {
    SALON_COMPONENT(shower)
public:
    shower();
};
class towel final : public RegisteredCounter<towel> {
    SALON_COMPONENT(towel)
public:
    towel();
};
// The oil dropper's counter: reveals the oil through the spot's mask.
class OilBottle final : public RegisteredCounter<OilBottle> {
    SALON_COMPONENT(OilBottle)
public:
    OilBottle();
};

} // namespace game
