// Card matching ("CardMiniGame"): sixteen cards, eight pairs by object name, dealt at random
// over the places, shown face up for a moment, then covered; the player turns two at a time.
// A clock ticks every 2 s; the tick after the last pair rates the game by its count.
//
// CardsObj is the scene controller; CardClick goes on every card in play when play begins.
// A card's child 0 is its cover: vertical scale 1 hides the face, 0 shows it.
//
// Content faults are logged once at wake and the game goes on with what it has: fewer places
// than cards (the rest keep their scene places), cards that do not pair up (the game ends
// once every pair they can make is found), a card without its cover or box collider (left
// out of play, hidden).
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/animation.h"
#include "engine/ui/ui.h"

namespace game {

class CardsObj : public engine::Component {
    SALON_COMPONENT(CardsObj)
public:
    static inline engine::Ref<CardsObj> instance;

    std::vector<engine::Ref<engine::GameObject>> All_Cards;
    std::vector<engine::Ref<engine::GameObject>> CardPlaces;
    int r = 0;
    engine::Ref<engine::GameObject> SelectedCard;
    int num = 0;
    engine::Ref<engine::Text> ClockText;
    bool clicked = false;
    int completeCounter = 0;
    engine::Ref<engine::Animation> Needle1, Needle2;
    engine::Ref<engine::GameObject> Star1, Star2, Star3;
    engine::Ref<engine::GameObject> NextBtn;
    // Raised when a pair is found and when the game is rated: the scene's celebrations.
    engine::Event OnPairFound, OnGameDone;

    void awake() override; // deals the cards
    void start() override; // starts the game
    void Time_Incre();
    void NextBtnShow();

    int pairsInPlay() const { return pairs_; }
    bool over() const { return over_; }

private:
    engine::Task Covering();
    void deal();
    void checkCards();
    void rate();
    std::vector<engine::Ref<engine::GameObject>> inPlay_;
    int pairs_ = 0;
    bool over_ = false;
};

// Turns its card on a click, and pairs it with the card turned before.
class CardClick : public engine::Component {
    SALON_COMPONENT(CardClick)
public:
    void onPointerClick(const engine::PointerEvent&) override;

private:
    void turned();
    void turnedBack(const engine::Ref<engine::GameObject>& first);
};

} // namespace game
