// The braid activity: the braid selection screen ("6.1.HairBraidSelec") and the five
// braiding scenes ("6.HairBraided1" to "6.HairBraided5", build positions 8 to 12).
//
// Selection: braid button i (1 to 5) opens build position i + 7. Locked braids carry the
// coin lock (a lock overlay named by its saved key, paid through the coin bar, open for good).
//
// Braiding: a scene traces its guide arrows (Braid1Obj.AllWorking_Arrows) one step after
// another. An arrow is a picture with four checkpoint children Coll1..Coll4 carrying Col1..Col4
// and a collider; only Coll1 shows at first. A checkpoint reacts every frame the finger is on
// it (over it, pressed on it, or dragged while still on it): Col1 to Col3 show the next
// checkpoint, Col4 completes the step once (the arrow's drawing off, its checkpoints hidden,
// its braid section shown) and starts Braid1Obj.NextArrowActive, which, after the section's
// AnimTime, shows the next arrow or grows the Next button in. A shown checkpoint stays, so a
// step may take several strokes, but only in order: a hidden checkpoint has no collider.
// Input is touch first: a pointer exists only while pressed, so a hover does nothing.
//
// A checkpoint's children are its pulse (where to go next); they go when it is passed.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "game/shell/coins.h"

namespace game {

class BraidSelection : public engine::Component, public CoinLock {
    SALON_COMPONENT(BraidSelection)
public:
    static inline engine::Ref<BraidSelection> _instance;
    static constexpr int kBraids = 5;
    static constexpr int kFirstBraidPosition = 8; // braid i stands at build position i + 7

    void awake() override;
    void start() override;
    void BraidSelect(int i);

protected:
    engine::Component& carrier() override { return *this; }
    bool paysCoins() const override { return true; }
};

class Braid1Obj : public engine::Component {
    SALON_COMPONENT(Braid1Obj)
public:
    // The hairstyle (5 to 9) the last braiding scene of this run braided; 0 before any.
    static inline int lastBraided = 0;
    static constexpr float kNextGrow = 0.35f;
    static constexpr const char* kDecorationScene = "7.BraidDecoration";

    engine::Ref<engine::GameObject> loadingPanel;
    std::vector<engine::Ref<engine::GameObject>> AllWorking_Arrows;
    int counter = 0;
    float Time_Delay = 0;
    engine::Ref<engine::GameObject> NextBtn;
    int BraidStyle = 0; // the hairstyle number this scene braids
    // Raised as a step is traced (its section begins) and once the last section has played
    // (with Next): the scene's reaction and celebration.
    engine::Event OnStepDone, OnBraidDone;

    void start() override;
    engine::Task NextArrowActive();
    void NextClick();

private:
    // The first present arrow after `index`, or -1 when none follows.
    int nextArrowAfter(int index) const;
    void growNext();
};

// What the four checkpoints of an arrow share: the references to their arrow's checkpoints
// and the rule of when they react.
class BraidCheckpoint : public engine::Component {
    SALON_COMPONENT(BraidCheckpoint)
public:
    engine::Ref<engine::GameObject> Coll1, Coll2, Coll3, Coll4;

    void onPointerOver(const engine::PointerEvent& e) override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerDrag(const engine::PointerEvent& e) override;

    bool passed() const { return passed_; }

protected:
    // Runs every frame the finger is on the checkpoint.
    virtual void reached() = 0;
    // Shows the next checkpoint; an unset one is logged once.
    void reveal(const engine::Ref<engine::GameObject>& next, const char* field);
    // One content-error line per checkpoint, not one a frame.
    void reportOnce(const char* member, const std::string& what);

private:
    void touched();
    bool passed_ = false;
    bool reported_ = false;
};

class Col1 : public BraidCheckpoint {
    SALON_COMPONENT(Col1)
protected:
    void reached() override { reveal(Coll2, "Coll2"); }
};

class Col2 : public BraidCheckpoint {
    SALON_COMPONENT(Col2)
protected:
    void reached() override { reveal(Coll3, "Coll3"); }
};

class Col3 : public BraidCheckpoint {
    SALON_COMPONENT(Col3)
protected:
    void reached() override { reveal(Coll4, "Coll4"); }
};

// The last checkpoint: completes its step, once.
class Col4 : public BraidCheckpoint {
    SALON_COMPONENT(Col4)
public:
    engine::Ref<engine::GameObject> Braid_To_On;
    engine::Ref<engine::GameObject> Braid_Controller;
    float AnimTime = 1;

    bool done() const { return done_; }

protected:
    void reached() override;

private:
    void hideArrow();
    float sectionTime(); // AnimTime, or 0 for one that is no duration
    Braid1Obj* controller();
    bool done_ = false;
};

} // namespace game
