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

class ShampoBottle final : public WashCounter {
    SALON_COMPONENT(ShampoBottle)
public:
    static inline engine::Ref<ShampoBottle> Instance;
    static ShampoBottle* instance() { return Instance.get(); }
    ShampoBottle();
    void onEnable() override;
    void start() override;
};

class Shampoo_Vorla final : public WashCounter {
    SALON_COMPONENT(Shampoo_Vorla)
public:
    static inline engine::Ref<Shampoo_Vorla> Instance;
    static Shampoo_Vorla* instance() { return Instance.get(); }
    Shampoo_Vorla();
    void onEnable() override;
    void start() override;
};

class sponge final : public WashCounter {
    SALON_COMPONENT(sponge)
public:
    static inline engine::Ref<sponge> Instance;
    static sponge* instance() { return Instance.get(); }
    sponge();
    void onEnable() override;
    void start() override;
};

class shower final : public WashCounter {
    SALON_COMPONENT(shower)
public:
    static inline engine::Ref<shower> Instance;
    static shower* instance() { return Instance.get(); }
    shower();
    void onEnable() override;
    void start() override;
};

class towel final : public WashCounter {
    SALON_COMPONENT(towel)
public:
    static inline engine::Ref<towel> Instance;
    static towel* instance() { return Instance.get(); }
    towel();
    void onEnable() override;
    void start() override;
};

// The oil dropper's counter: reveals the oil through the spot's mask.
class OilBottle final : public WashCounter {
    SALON_COMPONENT(OilBottle)
public:
    static inline engine::Ref<OilBottle> Instance;
    static OilBottle* instance() { return Instance.get(); }
    OilBottle();
    void onEnable() override;
    void start() override;
};

} // namespace game
