// Find the difference ("DiffFindGame"): one set of look-alike pieces, chosen at random, is
// scattered over random places; one piece, tagged "Right", differs. The clock counts down in
// 2 s ticks from 30; the tick after a tap decides: the odd piece wins, rated by the count
// left, any other piece loses at once (also when the odd one was tapped as well).
//
// DiffObj is the scene controller; GlassClick goes on every piece. The two flags are static,
// cleared when the game starts.
//
// Content faults are logged once at wake: no sets, a set without exactly one "Right" piece,
// fewer places than pieces (the rest keep their scene places), a piece without its box
// collider or GlassClick (left out of play, hidden).
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/animation.h"
#include "engine/ui/ui.h"

namespace game {

class DiffObj : public engine::Component {
    SALON_COMPONENT(DiffObj)
public:
    static inline bool completionBool = false;
    static inline bool WrongSelect = false;

    std::vector<engine::Ref<engine::GameObject>> All_Sets;
    std::vector<engine::Ref<engine::GameObject>> Places;
    int r = 0;
    int a = 0;
    engine::Ref<engine::GameObject> ResetBtn, NextBtn;
    int num = 0;
    engine::Ref<engine::Text> ClockText;
    engine::Ref<engine::Animation> Needle1, Needle2;
    engine::Ref<engine::GameObject> Star1, Star2, Star3;
    // Raised by the deciding tick: a win (rated) or a loss. The scene's celebration or
    // its gentle "try again".
    engine::Event OnWin, OnLose;

    void awake() override; // lays out a set
    void start() override; // starts the clock
    void Time_Incre();
    void NextBtnShow();
    void RestrtBtn();

    bool over() const { return over_; }

private:
    void checkSets();
    void layOut();
    void closePieces();
    void rate();
    bool over_ = false;
};

// One piece of a set: a tap on it is the player's answer.
class GlassClick : public engine::Component {
    SALON_COMPONENT(GlassClick)
public:
    void onPointerClick(const engine::PointerEvent&) override;
};

} // namespace game
