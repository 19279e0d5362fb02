/*
 * Runs a pair-matching game from the deal to the payout. Waking shuffles the cards over the places
 * and works out how many pairs can be played; starting shows the faces, covers them and gives each
 * playable card its click handler. Then two paths run side by side: clicks turn covers and raise
 * completeCounter, while Time_Incre repeats every 2 s and compares that counter with pairs_. The
 * handlers reach the controller through instance and share SelectedCard, the card waiting for a
 * partner, and clicked, true while a card may be turned.
 */
#include "game/minigames/cards_obj.h"

#include <map>

#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/minigames/minigame_shell.h"
#include "platform/platform.h"

namespace game {

using engine::GameObject;
using engine::Ref;
namespace tw = engine::tween;
namespace mg = minigames;

namespace {

constexpr int kCards = 16; // in eight pairs

// Null for a card without children. checkCards keeps such cards out of inPlay_, so later code can
// dereference the result without a test.
GameObject* coverOf(GameObject& card) { return card.childCount() > 0 ? &card.child(0) : nullptr; }

void setCollider(GameObject* card, bool on) {
    if (!card) return;
    if (auto* box = card->getComponent<engine::BoxCollider>()) box->setEnabled(on);
}

CardsObj& game() {
    CardsObj* g = CardsObj::instance.get();
    if (!g) engine::contentError("no CardsObj in this scene");
    return *g;
}

std::string cardName(size_t index, const GameObject& card) {
    return "All_Cards[" + std::to_string(index) + "] (" + card.name() + ")";
}

} // namespace

// ---- CardsObj -----------------------------------------------------------------------------

void CardsObj::awake() {
    instance = this;
    mg::reportUnset(*this, {{"ClockText", bool(ClockText), "the clock shows nothing"},
                            {"Needle1", bool(Needle1), "that needle does not stop"},
                            {"Needle2", bool(Needle2), "that needle does not stop"},
                            {"Star1", bool(Star1), "that star does not show"},
                            {"Star2", bool(Star2), "that star does not show"},
                            {"Star3", bool(Star3), "that star does not show"},
                            {"NextBtn", bool(NextBtn), "no Next button at the end"}});
    // deal also places cards that checkCards then hides, so a card left out of play leaves a gap
    // in the layout.
    deal();
    checkCards();
}

// Each card in list order takes one of the places left, drawn uniformly.
void CardsObj::deal() {
    const size_t listed = CardPlaces.size();
    std::erase_if(CardPlaces, [](const Ref<GameObject>& p) { return !p; });
    if (CardPlaces.size() != listed)
        engine().reportContentError(this, "CardPlaces",
                                    std::to_string(listed - CardPlaces.size()) +
                                        " entries are not set and hold no card");
    int unplaced = 0, cards = 0;
    for (size_t i = 0; i < All_Cards.size(); ++i) {
        GameObject* card = All_Cards[i].get();
        if (!card) {
            engine().reportContentError(this, "All_Cards",
                                        "entry " + std::to_string(i) + " is not set");
            continue;
        }
        ++cards;
        if (CardPlaces.empty()) {
            ++unplaced;
            continue;
        }
        // r indexes the places still left, and erasing the place after use keeps two cards from
        // sharing an entry. With 16 cards and 14 places, the first 14 cards empty the list and the
        // last 2 are counted in unplaced.
        r = engine::random().range(0, static_cast<int>(CardPlaces.size()));
        card->transform().setLocalPosition(
            CardPlaces[static_cast<size_t>(r)]->transform().localPosition());
        CardPlaces.erase(CardPlaces.begin() + r);
    }
    if (unplaced > 0)
        engine().reportContentError(this, "CardPlaces",
                                    std::to_string(cards - unplaced) + " places for " +
                                        std::to_string(cards) + " cards; the last " +
                                        std::to_string(unplaced) + " keep their scene places");
}

// Which cards can be played, and how many pairs they make.
void CardsObj::checkCards() {
    // listed counts the names of all set cards, for the report; playable counts those that can be
    // turned, for pairs_. If one of 16 well-paired cards lacks its cover, the names still pair up,
    // but pairs_ is 7 and the partner stays in play unmatched.
    std::map<std::string, int> listed, playable;
    int cards = 0;
    for (size_t i = 0; i < All_Cards.size(); ++i) {
        GameObject* card = All_Cards[i].get();
        if (!card) continue;
        ++cards;
        ++listed[card->name()];
        const char* lacks = !coverOf(*card)                              ? "no cover (child 0)"
                            : !card->getComponent<engine::BoxCollider>() ? "no box collider"
                                                                         : nullptr;
        if (lacks) {
            engine().reportContentError(
                this, "All_Cards", cardName(i, *card) + " has " + lacks + ": left out of play");
            card->setActive(false);
            continue;
        }
        inPlay_.push_back(card);
        ++playable[card->name()];
    }
    pairs_ = 0;
    // Integer division drops a leftover card: three cards of one name make one pair, four make
    // two, since turned() matches by name alone.
    for (auto& [name, count] : playable)
        pairs_ += count / 2;

    std::string odd;
    for (auto& [name, count] : listed)
        if (count != 2)
            odd += std::string(odd.empty() ? "" : ", ") + "\"" + name + "\" " +
                   (count == 1 ? "once" : std::to_string(count) + " times");
    if (cards != kCards || !odd.empty())
        engine().reportContentError(
            this, "All_Cards",
            std::to_string(cards) + " cards" +
                (cards != kCards ? ", not " + std::to_string(kCards) : std::string()) +
                (odd.empty() ? ""
                             : (cards != kCards ? "," : "") +
                                   std::string(" whose names do not pair up (") + odd + ")") +
                "; the game ends after " + std::to_string(pairs_) + " pairs");
}

void CardsObj::start() {
    mg::portraitView(*this);
    num = 0;
    completeCounter = 0;
    // Turning is allowed from here, but no card has a CardClick until Covering adds it, so a tap
    // during the preview turns nothing.
    clicked = true;
    platform::device().setMultiTouch(false);
    startCoroutine(Covering(), "Covering");
}

// The faces show for a moment, the covers bounce shut, and play begins.
engine::Task CardsObj::Covering() {
    co_await engine::wait(1.5f);
    for (auto& card : inPlay_)
        if (card) tw::scaleY(*coverOf(*card), 1, 0.4f).ease(engine::Ease::OutBounce);
    // The 0.5 s wait outlasts the 0.4 s bounce, so the covers are shut before a card can be
    // clicked. The first tick comes right after the handlers are added, about 2 s after start.
    co_await engine::wait(0.5f);
    for (auto& card : inPlay_)
        if (card) card->addComponent<CardClick>();
    Time_Incre();
}

void CardsObj::Time_Incre() {
    // A further run would pay the coins and raise OnGameDone again.
    if (over_) {
        engine().reportContentError(this, "Time_Incre", "called after the game ended: ignored");
        return;
    }
    // Tick n comes 2(n - 1) s after play begins: a last pair found at 25 s is seen by tick 14, at
    // 26 s, and 14 is rated. With no pair to find, 0 < 0 fails and the first tick ends the game.
    num += 1;
    mg::showNumber(ClockText, num);
    if (completeCounter < pairs_) {
        invoke("Time_Incre", 2);
        return;
    }
    over_ = true;
    for (auto& card : inPlay_) // a card no pair was left for turns no more
        setCollider(card.get(), false);
    mg::stopNeedles(Needle1, Needle2);
    rate();
    OnGameDone.invoke();
    invoke("NextBtnShow", 0.36f);
}

// Stars and coins by the ticks the game took.
void CardsObj::rate() {
    int coins = 10;
    if (num <= 20) {
        mg::grow(Star1, 0.3f);
        mg::grow(Star2, 0.34f);
        mg::grow(Star3, 0.36f);
        coins = 30;
    } else if (num <= 29) {
        mg::grow(Star1, 0.3f);
        mg::grow(Star2, 0.34f);
        coins = 20;
    } else {
        mg::grow(Star3, 0.3f);
    }
    // guarded keeps a missing coin bar from stopping Time_Incre, which still has to raise
    // OnGameDone and bring the Next button.
    engine().guarded(this, "Time_Incre", [coins] { mg::awardCoins(coins); });
}

void CardsObj::NextBtnShow() {
    engine().guarded(this, "NextBtnShow", [] { mg::playCompletion(); });
    mg::grow(NextBtn, 0.35f);
}

SALON_REFLECT(CardsObj, r) {
    r.staticField("instance", &CardsObj::instance);
    r.field("All_Cards", &CardsObj::All_Cards);
    r.field("CardPlaces", &CardsObj::CardPlaces);
    r.field("r", &CardsObj::r);
    r.field("SelectedCard", &CardsObj::SelectedCard);
    r.field("num", &CardsObj::num);
    r.field("ClockText", &CardsObj::ClockText);
    r.field("clicked", &CardsObj::clicked);
    r.field("completeCounter", &CardsObj::completeCounter);
    r.field("Needle1", &CardsObj::Needle1);
    r.field("Needle2", &CardsObj::Needle2);
    r.field("Star1", &CardsObj::Star1);
    r.field("Star2", &CardsObj::Star2);
    r.field("Star3", &CardsObj::Star3);
    r.field("NextBtn", &CardsObj::NextBtn);
    r.field("OnPairFound", &CardsObj::OnPairFound);
    r.field("OnGameDone", &CardsObj::OnGameDone);
    r.method("Time_Incre", &CardsObj::Time_Incre);
    r.method("NextBtnShow", &CardsObj::NextBtnShow);
}

// ---- CardClick ----------------------------------------------------------------------------

void CardClick::onPointerClick(const engine::PointerEvent&) {
    CardsObj& cards = game();
    if (!cards.clicked) return; // a card is turning or a pair is turning back
    engine().guarded(this, "OnPointerClick", [] { mg::playClick(); });
    // Locks all cards while this cover moves. The card's own collider goes off as well and stays
    // off while it waits face up: turned() compares names, so a second click on the same card
    // would pair it with itself.
    cards.clicked = false;
    setCollider(&gameObject(), false);
    // The tween may outlive this component, so the callback holds a Ref and tests it.
    Ref<CardClick> self(this);
    tw::scaleY(*coverOf(gameObject()), 0, 0.2f).ease(engine::Ease::InBounce).onComplete([self] {
        if (CardClick* c = self.get())
            c->engine().guarded(c, "OnPointerClick", [c] { c->turned(); });
    });
}

// The face is up: the first of an attempt waits, a second one pairs or both turn back.
void CardClick::turned() {
    CardsObj& cards = game();
    GameObject* first = cards.SelectedCard.get();
    // No card is waiting, or the one that was is gone: this card becomes the first, and the lock
    // opens for a second.
    if (!first) {
        cards.SelectedCard = &gameObject();
        cards.clicked = true;
        return;
    }
    if (first->name() == gameObject().name()) {
        // Both colliders stay off, so a found pair stays open. The counter rises before
        // OnPairFound, so listeners see the new total; ending the game is left to the next tick.
        cards.SelectedCard.reset();
        cards.clicked = true;
        cards.completeCounter += 1;
        cards.OnPairFound.invoke();
        return;
    }
    // clicked stays false until turnedBack, so no third card turns meanwhile. Both covers take
    // 0.25 s, so the one callback, on this card's cover, serves for both.
    Ref<GameObject> firstRef(first);
    Ref<CardClick> self(this);
    if (GameObject* cover = coverOf(*first))
        tw::scaleY(*cover, 1, 0.25f).ease(engine::Ease::InBounce);
    tw::scaleY(*coverOf(gameObject()), 1, 0.25f)
        .ease(engine::Ease::InBounce)
        .onComplete([self, firstRef] {
            if (CardClick* c = self.get())
                c->engine().guarded(c, "OnPointerClick",
                                    [c, firstRef] { c->turnedBack(firstRef); });
        });
}

void CardClick::turnedBack(const Ref<GameObject>& first) {
    // Makes both cards clickable again. Without the reset below, the next card would be compared
    // with one already covered. A first card destroyed meanwhile arrives as null, which
    // setCollider ignores.
    setCollider(&gameObject(), true);
    setCollider(first.get(), true);
    CardsObj& cards = game();
    cards.SelectedCard.reset();
    cards.clicked = true;
}

SALON_REFLECT(CardClick, r) {}

} // namespace game
