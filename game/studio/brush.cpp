/*
 * Runs the brushing stage: a finished guide is looked up in a table by saved hairstyle and guide
 * name, and the matching rows act on the guides and the hair. The Finish action merely sets
 * counter. The stage itself can end later, when the released brush has bounced home and
 * OnComplete() finds that mark. The order is therefore guide finished, brush released, brush home,
 * stage checked.
 */
#include "game/studio/brush.h"

#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "game/studio/guides.h"
#include "game/studio/hair_styles.h"
#include "game/studio/studio_calls.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using studio::need;
using studio::step;

namespace {

// What a finished guide does, by the saved "HairNumber" and the guide's name.
enum class Act {
    // Left1 to CircularHair act on the shown hairstyle and take no guide; Show, Hide and
    // ArrowChild need one; Finish marks the brushing as done.
    Left1,
    DisActiveHairs,
    StraightArrow,
    CircularHair,
    Show,
    Hide,
    ArrowChild,
    Finish
};
// Stands for a field of Brush instead of referring to it, so the table can be built once, before a
// brush exists. guideFinished() turns the value into the field.
enum class Guide { None, Left, Right, Straight, Circular, LeftToRight2, LeftToRight3 };
struct Action {
    Act act;
    Guide guide = Guide::None;
};
struct Row {
    int hair;          // kAnyOtherHair: a number outside 1 to 4
    const char* guide; // null: any guide
    std::vector<Action> actions;
};
constexpr int kAnyOtherHair = 0;

// Rows apply in order; a hairstyle's "any guide" row comes before its named rows.
// clang-format off
const std::vector<Row> kReactions = [] {
    // Hairstyles 2 and 4 share these rows, in which the two side arrows hand over to each other.
    // Starting from the left, the sixth finish is a right one: Left is shown, Right is hidden,
    // then ArrowChild brings counter2 to 6 and circularArrows() hides both and shows Circular. In
    // that row ArrowChild has to stay last, or Show would bring Left back beside the circular
    // arrow.
    auto sides = [](int hair) {
        return std::vector<Row>{
            {hair, nullptr, {{Act::Left1}}},
            {hair, "LeftArrow",
             {{Act::Hide, Guide::Left}, {Act::ArrowChild, Guide::Left}, {Act::Show, Guide::Right}}},
            {hair, "RighttArrow",
             {{Act::Show, Guide::Left}, {Act::Hide, Guide::Right}, {Act::ArrowChild, Guide::Right}}},
            {hair, "circularArrow", {{Act::DisActiveHairs}, {Act::Finish}}},
        };
    };
    std::vector<Row> rows{
        {1, "circularArrow", {{Act::CircularHair}, {Act::Finish}}},
        {1, "StraightArrow", {{Act::StraightArrow}}},
    };
    for (auto& r : sides(2)) rows.push_back(r);
    rows.push_back({3, nullptr, {{Act::Left1}}});
    // Hairstyle 3 is a chain: circularArrow shows LeftToRight2, which shows LeftToRight3, which
    // finishes. One pass re-arms three guides, so counter2 stays below the 6 that would call
    // circularArrows().
    rows.push_back({3, "circularArrow",
                    {{Act::Show, Guide::LeftToRight2}, {Act::Hide, Guide::Circular},
                     {Act::ArrowChild, Guide::Circular}}});
    rows.push_back({3, "LeftToRight2",
                    {{Act::Hide, Guide::LeftToRight2}, {Act::Show, Guide::LeftToRight3},
                     {Act::ArrowChild, Guide::LeftToRight2}}});
    rows.push_back({3, "LeftToRight3",
                    {{Act::Hide, Guide::LeftToRight2}, {Act::Hide, Guide::LeftToRight3},
                     {Act::Finish}, {Act::ArrowChild, Guide::LeftToRight3}}});
    for (auto& r : sides(4)) rows.push_back(r);
    // Outside 1 to 4 no hairstyle reacts; the first finished guide still ends the brushing
    // so the brooch follows (a boy on a fresh install arrives with "HairNumber" 0).
    rows.push_back({kAnyOtherHair, nullptr, {{Act::Finish}}});
    return rows;
}();
// clang-format on

bool studioHair(int hair) { return hair >= 1 && hair <= 4; }

// Gives need() a label for the reference; the strings match the names the fields are reflected
// under.
const char* guideField(Guide g) {
    switch (g) {
    case Guide::Left:
        return "Left";
    case Guide::Right:
        return "Right";
    case Guide::Straight:
        return "Straight";
    case Guide::Circular:
        return "Circular";
    case Guide::LeftToRight2:
        return "LeftToRight2";
    case Guide::LeftToRight3:
        return "LeftToRight3";
    case Guide::None:
        break;
    }
    return "";
}

template <class H> H& shown(const char* type) {
    H* h = H::instance();
    if (!h) engine::contentError(std::string("no ") + type + " on the shown hairstyle");
    return *h;
}

// Left1 occurs in the rows of hairstyles 2, 3 and 4 alone, so the default case means 4. A new
// hairstyle with a Left1 row needs its own case here.
HairPieces& piecesFor(int hair) {
    switch (hair) {
    case 2:
        return shown<Hair2>("Hair2");
    case 3:
        return shown<Hair3>("Hair3");
    default:
        return shown<Hair4>("Hair4");
    }
}

} // namespace

void Brush::start() {
    DragTool::start();
    Instance = this;
    const char* m = "Start";
    // Has to run before MakingManager shows the first guide; the other way round, this loop would
    // hide that guide again.
    for (auto* guide : {&Left, &Right, &Straight, &Circular})
        if (*guide) (*guide)->setActive(false);
    for (size_t i = 0; i < CircularHints.size(); ++i)
        step(*this, m, [&] {
            need(engine::item(CircularHints, static_cast<long long>(i), "CircularHints"),
                 "CircularHints entry")
                .setTag(studio::kWaitingTag);
        });
}

void Brush::dragged(const engine::PointerEvent& e) {
    // Raised on the drag and not on the press, so a press without movement leaves the drawing
    // order alone.
    setOrder(kHeldOrder);
    follow(e);
}

void Brush::released(const engine::PointerEvent&) {
    engine::input::input().setSystemPointerVisible(true);
    // The callback is found by name, so it depends on OnComplete being reflected below.
    bounceHome(kHome, 1).onComplete("OnComplete");
    // orderAtGrab was noted at the press, before dragged() raised the order, so this undoes
    // kHeldOrder.
    setOrder(orderAtGrab);
}

void Brush::guideFinished(GameObject& guide) {
    const char* m = "OnTriggerEnter";
    const int hair = studio::savedHairNumber();
    const std::string& name = guide.name();
    auto guideRef = [&](Guide g) -> Ref<GameObject>& {
        switch (g) {
        case Guide::Right:
            return Right;
        case Guide::Straight:
            return Straight;
        case Guide::Circular:
            return Circular;
        case Guide::LeftToRight2:
            return LeftToRight2;
        case Guide::LeftToRight3:
            return LeftToRight3;
        // Serves Guide::Left. None would land here too, but the table gives a guide to each Show,
        // Hide and ArrowChild, the actions that ask for one.
        default:
            return Left;
        }
    };
    // There is no early exit, so several rows can apply. For hairstyle 2 and "LeftArrow", the
    // any-guide row runs Left1 first, then the named row hides and re-arms Left and shows Right.
    for (const Row& row : kReactions) {
        // kAnyOtherHair is a marker and is not compared with the saved number: 0, 5 and -1 all
        // match its row, while 1 to 4 do not.
        const bool hairMatches = row.hair == kAnyOtherHair ? !studioHair(hair) : row.hair == hair;
        if (!hairMatches || (row.guide && name != row.guide)) continue;
        for (const Action& a : row.actions)
            step(*this, m, [&] {
                switch (a.act) {
                case Act::Left1:
                    piecesFor(hair).Left1();
                    break;
                case Act::DisActiveHairs:
                    // The table uses this action for hairstyles 2 and 4 only, so the else branch
                    // means 4.
                    if (hair == 2)
                        shown<Hair2>("Hair2").DisActiveHairs();
                    else
                        shown<Hair4>("Hair4").DisActiveHairs();
                    break;
                case Act::StraightArrow:
                    shown<Hair1>("Hair1").StraightArrow();
                    break;
                case Act::CircularHair:
                    shown<Hair1>("Hair1").circularHair();
                    break;
                case Act::Show:
                    need(guideRef(a.guide), guideField(a.guide)).setActive(true);
                    break;
                case Act::Hide:
                    need(guideRef(a.guide), guideField(a.guide)).setActive(false);
                    break;
                case Act::ArrowChild:
                    ArrowChild(&need(guideRef(a.guide), guideField(a.guide)));
                    break;
                case Act::Finish:
                    // Set, not incremented, so finishing a second guide keeps it at the exact 1
                    // that OnComplete() tests. Completing the stage here would end it with the
                    // brush still in the child's hand.
                    counter = 1;
                    break;
                }
            });
    }
    // Outside the loop, so a finished guide is celebrated even when no row matched it.
    step(*this, m, [] { studio::celebrate(); });
}

void Brush::ArrowChild(GameObject* guide) {
    if (!guide) engine::contentError("no guide to re-arm");
    ++counter2;
    studio::rearm(*guide);
    // With >= a seventh or later re-arm calls circularArrows() again, which keeps the side arrows
    // hidden after the switch. Nothing in this class puts counter2 back to 0.
    if (counter2 >= 6) circularArrows();
}

void Brush::circularArrows() {
    const char* m = "circularArrows";
    step(*this, m, [&] { need(Left, "Left").setActive(false); });
    step(*this, m, [&] { need(Right, "Right").setActive(false); });
    step(*this, m, [&] { need(Circular, "Circular").setActive(true); });
}

void Brush::OnComplete() {
    // A brush let go too early comes home with counter at 0 and the stage stays open for another
    // try. With counter at 1, completeStage() still applies its own conditions: a stage begun, not
    // yet ended, and its count reached.
    if (counter == 1) completeStage();
}

SALON_REFLECT_DERIVED(Brush, stations::DragTool, r) {
    r.field("screenPoint", &Brush::screenPoint);
    r.field<int>("_oldSortingOrder", &stations::DragTool::orderAtGrab);
    r.field("shampo", &Brush::shampo);
    r.field("counter", &Brush::counter);
    r.field("Left", &Brush::Left);
    r.field("Right", &Brush::Right);
    r.field("Straight", &Brush::Straight);
    r.field("Circular", &Brush::Circular);
    r.field("LeftToRight2", &Brush::LeftToRight2);
    r.field("LeftToRight3", &Brush::LeftToRight3);
    r.field("CircularHints", &Brush::CircularHints);
    r.staticField("Instance", &Brush::Instance);
    r.field<int>("childNumber", &GuideTracer::childNumber);
    r.field("counter2", &Brush::counter2);
    r.method("OnComplete", &Brush::OnComplete);
    r.method("ArrowChild", &Brush::ArrowChild);
    r.method("circularArrows", &Brush::circularArrows);
    r.order(-20); // before MakingManager, which shows the first guide
}

} // namespace game
