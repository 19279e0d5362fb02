// The trigger areas on the washing tools that react to the targets on the head: they show or
// hide the target, switch its collider off so it counts once, count it and move the progress
// bar. A target is told apart by its tag; the tool's completion check reads the count.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace game {

// What the counters share: the count the tools read, and the reactions on a target.
class WashCounter : public engine::Component {
    SALON_COMPONENT(WashCounter)
public:
    virtual int contacts() const = 0;

protected:
    // The target's circle collider while the target is still countable; null once it was
    // counted (its collider is off). A target without one is a content error.
    engine::CircleCollider* countable(engine::GameObject& target);
    // Counts the target: collider off, progress bar one step.
    void countTarget(engine::CircleCollider& collider);
    // A shampoo drop: counted, shown, its one-shot animation played. False for anything else.
    bool countDrop(engine::GameObject& target, int& counter);
    void showSprite(engine::GameObject& target, bool shown);
    void playOwnSound(bool restart);
};

class ShampoBottle final : public WashCounter {
    SALON_COMPONENT(ShampoBottle)
public:
    static inline engine::Ref<ShampoBottle> Instance;
    int maskCounter = 0;
    static ShampoBottle* instance() { return Instance.get(); }
    int contacts() const override { return maskCounter; }
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
};

class Shampoo_Vorla final : public WashCounter {
    SALON_COMPONENT(Shampoo_Vorla)
public:
    static inline engine::Ref<Shampoo_Vorla> Instance;
    int countMask = 0;
    static Shampoo_Vorla* instance() { return Instance.get(); }
    int contacts() const override { return countMask; }
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
};

class sponge final : public WashCounter {
    SALON_COMPONENT(sponge)
public:
    static inline engine::Ref<sponge> Instance;
    int maskCounter = 0;
    static sponge* instance() { return Instance.get(); }
    int contacts() const override { return maskCounter; }
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

class shower final : public WashCounter {
    SALON_COMPONENT(shower)
public:
    static inline engine::Ref<shower> Instance;
    int maskCounter = 0;
    static shower* instance() { return Instance.get(); }
    int contacts() const override { return maskCounter; }
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
};

class towel final : public WashCounter {
    SALON_COMPONENT(towel)
public:
    static inline engine::Ref<towel> Instance;
    int maskCounter = 0;
    static towel* instance() { return Instance.get(); }
    int contacts() const override { return maskCounter; }
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
};

// The oil dropper's counter: reveals the oil through the spot's mask.
class OilBottle final : public WashCounter {
    SALON_COMPONENT(OilBottle)
public:
    static inline engine::Ref<OilBottle> Instance;
    int maskCounter = 0;
    static OilBottle* instance() { return Instance.get(); }
    int contacts() const override { return maskCounter; }
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
};

} // namespace game
