/*
 * Runs a spot-the-odd-piece game against a countdown. Waking checks the sets, then shows one at
 * random and scatters its pieces; starting clears the flags and makes the first tick. A tap
 * settles nothing itself: GlassClick sets a static flag, and Time_Incre, which repeats every 2 s,
 * reads the flags and ends the game. Pieces stay open until that tick, so a wrong tap can still
 * spoil a right one.
 */
#include "game/minigames/diff_obj.h"

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/physics/collider.h"
#include "game/minigames/minigame_shell.h"
#include "platform/platform.h"

namespace game {

using engine::GameObject;
using engine::Ref;
namespace mg = minigames;

namespace {
// start() ticks at once, so the first number shown is 29.
constexpr int kStartCount = 30;

std::string setName(size_t index) { return "All_Sets[" + std::to_string(index) + "]"; }
} // namespace

// ---- DiffObj ------------------------------------------------------------------------------

void DiffObj::awake() {
    mg::reportUnset(*this, {{"ClockText", bool(ClockText), "the clock shows nothing"},
                            {"Needle1", bool(Needle1), "that needle does not stop"},
                            {"Needle2", bool(Needle2), "that needle does not stop"},
                            {"Star1", bool(Star1), "that star does not show"},
                            {"Star2", bool(Star2), "that star does not show"},
                            {"Star3", bool(Star3), "that star does not show"},
                            {"ResetBtn", bool(ResetBtn), "no Restart button after a loss"},
                            {"NextBtn", bool(NextBtn), "no Next button at the end"}});
    checkSets();
    layOut();
}

// Every set needs exactly one odd piece; a piece that cannot be tapped is left out.
void DiffObj::checkSets() {
    if (All_Sets.empty()) {
        engine().reportContentError(this, "All_Sets", "empty: there is nothing to find");
        return;
    }
    for (size_t i = 0; i < All_Sets.size(); ++i) {
        GameObject* set = All_Sets[i].get();
        if (!set) {
            engine().reportContentError(this, "All_Sets", setName(i) + " is not set");
            continue;
        }
        int right = 0;
        for (auto& piece : set->children()) {
            const char* lacks = !piece->getComponent<engine::BoxCollider>() ? "no box collider"
                                : !piece->getComponent<GlassClick>()        ? "no GlassClick"
                                                                            : nullptr;
            if (lacks) {
                engine().reportContentError(this, "All_Sets",
                                            setName(i) + " piece " + piece->path() + " has " +
                                                lacks + ": left out of play");
                piece->setActive(false);
            }
            if (piece->compareTag("Right")) ++right;
        }
        if (right != 1)
            engine().reportContentError(
                this, "All_Sets",
                setName(i) + " (" + set->name() + ") has " +
                    (right == 0 ? std::string("no piece") : std::to_string(right) + " pieces") +
                    " tagged \"Right\"");
    }
}

// Shows one set drawn at random and puts each of its pieces, in order, on a place drawn
// from those left.
void DiffObj::layOut() {
    if (All_Sets.empty()) return;
    // a remains the index of the shown set, and closePieces relies on it later. The draw covers
    // unset entries too; when one comes up, no set is shown.
    a = engine::random().range(0, static_cast<int>(All_Sets.size()));
    for (size_t i = 0; i < All_Sets.size(); ++i)
        if (All_Sets[i] && static_cast<int>(i) != a) All_Sets[i]->setActive(false);
    GameObject* set = All_Sets[static_cast<size_t>(a)].get();
    if (!set) return; // reported by checkSets
    set->setActive(true);

    const size_t listed = Places.size();
    std::erase_if(Places, [](const Ref<GameObject>& p) { return !p; });
    if (Places.size() != listed)
        engine().reportContentError(this, "Places",
                                    std::to_string(listed - Places.size()) +
                                        " entries are not set and hold no piece");
    // Both counts are taken before the loop, which uses up Places. With 5 places for 7 pieces the
    // loop stops after five, and the report says the last 2 keep their scene places.
    const int pieces = set->childCount(), places = static_cast<int>(Places.size());
    for (auto& piece : set->children()) {
        if (Places.empty()) break;
        // Erasing the drawn place keeps two pieces from sharing an entry. Unset places were
        // removed earlier because the drawn one is dereferenced.
        r = engine::random().range(0, static_cast<int>(Places.size()));
        piece->transform().setLocalPosition(
            Places[static_cast<size_t>(r)]->transform().localPosition());
        Places.erase(Places.begin() + r);
    }
    if (places < pieces)
        engine().reportContentError(this, "Places",
                                    std::to_string(places) + " places for " +
                                        std::to_string(pieces) + " pieces of " + set->name() +
                                        "; the last " + std::to_string(pieces - places) +
                                        " keep their scene places");
}

void DiffObj::start() {
    mg::portraitView(*this);
    num = kStartCount;
    // The flags are static and outlive a scene load. Left set from the last round, WrongSelect
    // would lose the new one at its first tick, so both are cleared before Time_Incre runs.
    completionBool = false;
    WrongSelect = false;
    Time_Incre();
}

void DiffObj::Time_Incre() {
    if (over_) {
        engine().reportContentError(this, "Time_Incre", "called after the game ended: ignored");
        return;
    }
    // Tested before the count goes down, so a loss leaves the clock at its last number. No stars
    // or coins follow, and both buttons start to grow at once.
    if (WrongSelect) { // a wrong tap loses, whatever else was tapped
        over_ = true;
        mg::stopNeedles(Needle1, Needle2);
        mg::grow(ResetBtn, 0.3f);
        mg::grow(NextBtn, 0.3f);
        closePieces();
        OnLose.invoke();
        return;
    }
    // Tick n comes 2(n - 1) s after start and shows 30 - n. If the odd piece is tapped at 5 s, the
    // fourth tick sees it at 6 s with num 26, which earns three stars.
    num -= 1;
    mg::showNumber(ClockText, num);
    if (!completionBool) {
        invoke("Time_Incre", 2);
        return;
    }
    over_ = true;
    closePieces();
    mg::stopNeedles(Needle1, Needle2);
    rate();
    OnWin.invoke();
    invoke("NextBtnShow", 0.4f);
}

// Stars and coins by the count left; the count has no floor, so a late win earns one star.
void DiffObj::rate() {
    int coins = 10;
    // The count is 21 at tick 9, 16 s in, and 11 at tick 19, 36 s in; these are the last moments
    // for three and for two stars.
    if (num >= 21) {
        mg::grow(Star1, 0.3f);
        // The last argument is a delay: Star2 starts as Star1 ends, and Star3 is full size at 0.64
        // s, after the Next button has begun to grow at 0.4 s.
        mg::grow(Star2, 0.3f, 0.3f);
        mg::grow(Star3, 0.3f, 0.34f);
        coins = 30;
    } else if (num >= 11) {
        mg::grow(Star1, 0.3f);
        mg::grow(Star2, 0.3f, 0.34f);
        coins = 20;
    } else {
        mg::grow(Star3, 0.3f);
    }
    // A missing coin bar ends just this step; Time_Incre still raises OnWin and schedules the Next
    // button.
    engine().guarded(this, "Time_Incre", [coins] { mg::awardCoins(coins); });
}

// After the deciding tick no piece takes a tap.
void DiffObj::closePieces() {
    // With no sets, a is 0 but there is no entry to index. Closing the shown set is enough, as
    // layOut hid the others.
    if (All_Sets.empty()) return;
    GameObject* set = All_Sets[static_cast<size_t>(a)].get();
    if (!set) return;
    for (auto& piece : set->children())
        if (auto* box = piece->getComponent<engine::BoxCollider>()) box->setEnabled(false);
}

void DiffObj::NextBtnShow() { mg::grow(NextBtn, 0.3f); }

// Loading the scene anew brings a new controller, with over_ false and a fresh draw.
void DiffObj::RestrtBtn() { engine().scenes().load("DiffFindGame"); }

SALON_REFLECT(DiffObj, r) {
    r.staticField("completionBool", &DiffObj::completionBool);
    r.staticField("WrongSelect", &DiffObj::WrongSelect);
    r.field("All_Sets", &DiffObj::All_Sets);
    r.field("Places", &DiffObj::Places);
    r.field("r", &DiffObj::r);
    r.field("a", &DiffObj::a);
    r.field("ResetBtn", &DiffObj::ResetBtn);
    r.field("NextBtn", &DiffObj::NextBtn);
    r.field("num", &DiffObj::num);
    r.field("ClockText", &DiffObj::ClockText);
    r.field("Needle1", &DiffObj::Needle1);
    r.field("Needle2", &DiffObj::Needle2);
    r.field("Star1", &DiffObj::Star1);
    r.field("Star2", &DiffObj::Star2);
    r.field("Star3", &DiffObj::Star3);
    r.field("OnWin", &DiffObj::OnWin);
    r.field("OnLose", &DiffObj::OnLose);
    r.method("Time_Incre", &DiffObj::Time_Incre);
    r.method("NextBtnShow", &DiffObj::NextBtnShow);
    r.method("RestrtBtn", &DiffObj::RestrtBtn);
}

// ---- GlassClick ---------------------------------------------------------------------------

void GlassClick::onPointerClick(const engine::PointerEvent&) {
    // The tap reports through a flag alone and is judged at the next tick, up to 2 s later.
    if (gameObject().compareTag("Right")) {
        engine::log::info("Right Ans");
        // guarded keeps a missing sound manager from skipping the flag below, without which the
        // tap would not count.
        engine().guarded(this, "OnPointerClick", [] { mg::playCompletion(); });
        DiffObj::completionBool = true;
    } else {
        platform::device().vibrate();
        engine().guarded(this, "OnPointerClick", [] { mg::playClick(); });
        DiffObj::WrongSelect = true;
        engine::log::info("Wrong Ans");
    }
}

SALON_REFLECT(GlassClick, r) {}

} // namespace game
