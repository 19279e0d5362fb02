/*
 * Builds scenes as JSON, loads them as a complete build and drives them with simulated touches.
 * Small helpers produce objects and button bindings, the scene functions assemble these and leave
 * out or break single pieces according to their options, and the open functions place the result
 * at its named position in the build. Objects refer to one another by path strings, so renaming or
 * moving one means changing each path that names it. The braiding geometry comes from shared
 * constants, which keeps the touch points on the checkpoints.
 */
#include "braiding/support/braid_support.h"

#include "game/levels/braiding.h"
#include "game/shell/keys.h"
#include "platform/events.h"

namespace braidtest {

using engine::Vec2;

namespace {

// Makes one click binding. A null argument leaves the "arg" key out altogether, which is how
// methods without a parameter, such as NextClick, are bound.
json bind(const std::string& target, const std::string& component, const std::string& method,
          json arg = nullptr) {
    json b = {{"target", target}, {"component", component}, {"method", method}};
    if (!arg.is_null()) b["arg"] = arg;
    return b;
}

json rect(Vec2 at, Vec2 size = {100, 100}) {
    return {{"type", "UiRect"}, {"anchoredPosition", {at.x, at.y}}, {"size", {size.x, size.y}}};
}

json uiButton(const std::string& name, Vec2 at, json onClick, bool interactable = true,
              json children = json::array()) {
    json o = {{"name", name},
              {"components",
               {rect(at),
                {{"type", "Image"}},
                {{"type", "Button"}, {"interactable", interactable}, {"onClick", onClick}}}}};
    if (!children.empty()) o["children"] = children;
    return o;
}

json uiObject(const std::string& name, bool active = true, json children = json::array()) {
    json o = {{"name", name}, {"active", active}, {"components", {rect({0, 0})}}};
    if (!children.empty()) o["children"] = children;
    return o;
}

json camera() {
    return {{"name", "Main Camera"},
            {"position", {0, 0, -10}},
            {"components", {{{"type", "Camera"}, {"orthographicSize", 4.8}}}}};
}

json canvas(json children) {
    return {{"name", "Canvas"},
            {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
            {"children", children}};
}

json sprite(const std::string& pic, int order) {
    return {{"type", "Sprite"}, {"sprite", pic}, {"order", order}};
}

json nextButton(json onClick) {
    // The button starts with no width or height, so a test can tell from its scale whether the
    // scene has brought it up.
    json next = uiButton("NextBtn", {200, 380}, onClick);
    next["scale"] = {0, 0, 1};
    return next;
}

// The overlay button that covers a locked braid. Its second binding passes the overlay's own full
// path, so name and path must agree with where selectionScene hangs it: lock(2, 30) gives
// "Braid2Lock" at "Canvas/Braid2/Braid2Lock".
json lock(int braid, int price) {
    const std::string name = "Braid" + std::to_string(braid) + "Lock";
    const std::string path = "Canvas/Braid" + std::to_string(braid) + "/" + name;
    return uiButton(name, {0, 0},
                    {bind("Selection", "BraidSelection", "CoinsLockBtn_Click", price),
                     bind("Selection", "BraidSelection", "GetName_Click", {{"object", path}})});
}

} // namespace

// Takes 1 to 5, the number in the scene's name, and shifts it to a zero-based index: 3 reads
// styles[2], which is 5.
int styleOfScene(int i) {
    static const int styles[] = {6, 7, 5, 8, 9};
    return styles[i - 1];
}

// ---- the selection screen -----------------------------------------------------------------

json selectionScene(const SelectionOptions& o) {
    json items = json::array();
    for (int i = 1; i <= 5; ++i) {
        // A locked braid differs in two ways that must go together: it carries the overlay as a
        // child, and its own button does not respond until the lock is opened.
        const bool locked = i == 2 || i == 4;
        json children = locked ? json::array({lock(i, i == 2 ? 30 : 60)}) : json::array();
        // The centres run from x = -100 to 300 in steps of 100, equal to the default button width,
        // so neighbours touch but do not overlap.
        items.push_back(uiButton("Braid" + std::to_string(i), {-200.0f + 100 * i, 100},
                                 {bind("Selection", "BraidSelection", "BraidSelect", i)}, !locked,
                                 children));
    }
    // The backdrop and the popups start hidden, so a test that finds one active knows the screen
    // opened it.
    items.push_back(uiObject("Dim", false));
    items.push_back(
        uiObject("Confirm", false,
                 {uiButton("Yes", {0, -100},
                           {bind("Selection", "BraidSelection", "Unlock_Procedure_Coins")})}));
    items.push_back(uiObject("Broke", false));
    items.push_back(uiObject("NeedCoins", false));
    items.push_back({{"name", "Price"}, {"components", {rect({0, 300}), {{"type", "Text"}}}}});
    if (o.looseOverlay)
        items.push_back(uiButton(
            "Loose", {0, -300},
            {bind("Selection", "BraidSelection", "CoinsLockBtn_Click", 10),
             bind("Selection", "BraidSelection", "GetName_Click", {{"object", "Canvas/Loose"}})}));
    // The loose overlay is left out of this list even when it exists; it reaches the selection
    // through its click bindings alone.
    json locks = {"Canvas/Braid2/Braid2Lock", "Canvas/Braid4/Braid4Lock"};
    json objects = {{{"name", "Selection"},
                     {"components",
                      {{{"type", "BraidSelection"},
                        {"On_Coins_Lock", locks},
                        {"MainPanel", "Canvas/Dim"},
                        {"OnCoinUnlock_Pop", "Canvas/Confirm"},
                        {"PopUp_coinText", "Canvas/Price"},
                        {"GetCoinVideo_Popup", "Canvas/Broke"}}}}},
                    canvas(items)};
    if (o.soundManager) objects.push_back(levelstest::soundManager());
    if (o.coinBar) {
        json bar = levelstest::coinBar();
        // Index 1 must be the component that holds the bar's popup fields, so this depends on the
        // component order in levelstest::coinBar(). The backdrop is the same object the selection
        // uses, while the popup is a separate one from "Canvas/Broke".
        bar["components"][1]["MainPanel"] = "Canvas/Dim";
        bar["components"][1]["NeedCoin_Popup"] = "Canvas/NeedCoins";
        objects.push_back(bar);
    }
    return {{"objects", objects}};
}

// ---- a braiding scene ---------------------------------------------------------------------

namespace {
// World units. Rows go downwards from kTopRow, so arrows 1, 2 and 3 lie at y = 2, 0.7 and -0.6.
constexpr float kArrowX = -1, kTopRow = 2, kRowGap = 1.3f, kCheckpointGap = 0.6f;

Vec2 arrowAt(int n) { return {kArrowX, kTopRow - kRowGap * float(n - 1)}; }
} // namespace

// Must match the positions braidingScene gives the colliders, hence the shared constants.
// Checkpoint 4 of arrow 2 is at x = -1 + 0.6 * 3 = 0.8, y = 0.7.
Vec2 checkpointAt(int arrow, int k) {
    const Vec2 a = arrowAt(arrow);
    return {a.x + kCheckpointGap * float(k - 1), a.y};
}

json braidingScene(const BraidingOptions& o) {
    json arrows = json::array(), sections = json::array(), list = json::array();
    for (int n = 1; n <= o.arrows; ++n) {
        const std::string base = "Arrows/Arrow" + std::to_string(n);
        json colls = json::array();
        for (int k = 1; k <= 4; ++k) {
            json check = {{"type", "Col" + std::to_string(k)}};
            // Each checkpoint gets references to the four checkpoints of its own arrow, itself
            // included.
            for (int j = 1; j <= 4; ++j)
                check["Coll" + std::to_string(j)] = base + "/Coll" + std::to_string(j);
            // The last checkpoint finishes the arrow, so it alone carries the delay, the section
            // to reveal and the controller. The two options drop a reference on arrow 1 and leave
            // the later arrows fully wired.
            if (k == 4) {
                check["AnimTime"] = o.animTime;
                if (n != 1 || o.section)
                    check["Braid_To_On"] = "Sections/Section" + std::to_string(n);
                if (n != 1 || o.controller) check["Braid_Controller"] = "Braid";
            }
            // Circles of radius 0.2 set 0.6 apart leave a gap of 0.2, so a touch point is never
            // inside two checkpoints at once.
            colls.push_back(
                {{"name", "Coll" + std::to_string(k)},
                 {"active", k == 1},
                 {"position", {kCheckpointGap * float(k - 1), 0}},
                 {"components",
                  {{{"type", "CircleCollider"}, {"radius", 0.2}, {"isTrigger", true}}, check}},
                 {"children", {{{"name", "Pulse"}}}}});
        }
        const Vec2 at = arrowAt(n);
        arrows.push_back({{"name", "Arrow" + std::to_string(n)},
                          {"active", n == 1},
                          {"position", {at.x, at.y}},
                          {"components", {sprite("arrow", 10)}},
                          {"children", colls}});
        sections.push_back({{"name", "Section" + std::to_string(n)},
                            {"active", false},
                            {"components", {sprite("plait", 5)}}});
        // absentArrow counts from 0 while n counts from 1. The default of -1 matches no entry. The
        // arrow object itself is still built; just its list entry becomes null.
        list.push_back(n - 1 == o.absentArrow ? json(nullptr) : json(base));
    }
    json objects = {camera(),
                    {{"name", "Sections"}, {"children", sections}},
                    {{"name", "Arrows"}, {"children", arrows}},
                    {{"name", "Braid"},
                     {"components",
                      {{{"type", "Braid1Obj"},
                        {"loadingPanel", "Canvas/Loading"},
                        {"AllWorking_Arrows", list},
                        {"NextBtn", "Canvas/NextBtn"},
                        {"BraidStyle", o.style}}}}},
                    canvas({nextButton({bind("Braid", "Braid1Obj", "NextClick")}),
                            uiObject("Loading", false)})};
    if (o.soundManager) objects.push_back(levelstest::soundManager());
    return {{"objects", objects}};
}

// ---- the decoration scene -----------------------------------------------------------------

json decorScene(const DecorOptions& o) {
    json braids = json::array(), templates = json::array(), items = json::array();
    for (int s = 5; s <= 9; ++s)
        braids.push_back({{"name", "B" + std::to_string(s)},
                          {"active", false},
                          {"components", {sprite("plait", 5)}}});
    // Positions are local to the holder: T0 at (-2, -3.4) appears in the world at (-1.5, -3.9).
    // The spacing of 0.8 against a box width of 0.6 keeps the colliders apart.
    for (int k = 0; k < 6; ++k) {
        json comps = {sprite("deco", kSort)};
        // Just T2 can lose its collider and just T3 can be hidden, so the other templates stay
        // usable for comparison in the same scene.
        if (k != 2 || o.templateCollider)
            comps.push_back({{"type", "BoxCollider"}, {"size", {0.6, 0.6}}, {"isTrigger", true}});
        templates.push_back({{"name", "T" + std::to_string(k)},
                             {"active", k != 3 || o.templateShown},
                             {"position", {-2.0 + 0.8 * k, -3.4}},
                             {"components", comps}});
        items.push_back("Holder/T" + std::to_string(k));
    }
    json list = json::array();
    // Same order as the objects above, so style 5 is at index 0 and style 9 at index 4.
    for (int s = 5; s <= 9; ++s)
        list.push_back("Braids/B" + std::to_string(s));
    json objects = {
        camera(),
        {{"name", "Braids"}, {"children", braids}},
        {{"name", "Holder"}, {"position", {kHolderAt.x, kHolderAt.y}}, {"children", templates}},
        {{"name", "Decor"},
         {"components",
          {{{"type", "BraidDecorObj"},
            {"All_Braids", list},
            {"All_DecorItems", items},
            {"NextBtn", "Canvas/NextBtn"}}}}},
        canvas({nextButton(json::array())})};
    if (o.soundManager) objects.push_back(levelstest::soundManager());
    return {{"objects", objects}};
}

// ---- the fixture --------------------------------------------------------------------------

BraidTest::BraidTest() { game::Braid1Obj::lastBraided = 0; }

void BraidTest::fresh() {
    restart();
    // A static outlives the engine restart, so without this reset the last braided style would
    // carry over into the next run.
    game::Braid1Obj::lastBraided = 0;
    soundLog_.clear();
    particleLog_.clear();
}

void BraidTest::openBuild(const std::vector<std::pair<std::string, json>>& scenes,
                          const std::string& start) {
    // The order matters, since a scene's place in this list is its build index. These eight take 0
    // to 7, the braiding scenes 8 to 12, the decoration 13 and the last scene 14.
    std::vector<std::string> names = {"Launch",        "GameSplash",        "menu",
                                      "LoadingScene",  "2.Selection",       "3.HairSPA",
                                      "5.HairCutting", "6.1.HairBraidSelec"};
    for (int i = 1; i <= 5; ++i)
        names.push_back("6.HairBraided" + std::to_string(i));
    names.push_back("7.BraidDecoration");
    names.push_back("MakeUp&DressUp");
    std::vector<std::pair<std::string, json>> build;
    for (const auto& name : names) {
        json file = adtest::sceneWith({});
        // A given scene replaces the empty one of the same name, and if a name is given twice the
        // later one wins. A name missing from the list above is not added to the build.
        for (const auto& [n, f] : scenes)
            if (n == name) file = f;
        build.emplace_back(name, file);
    }
    loadBuild(build);
    eng().scenes().loadNow(start);
    frames(1);
}

void BraidTest::openSelection(const SelectionOptions& o) {
    openBuild({{"6.1.HairBraidSelec", selectionScene(o)}}, "6.1.HairBraidSelec");
}

void BraidTest::openBraiding(const BraidingOptions& o) {
    // The fixture is placed in the first braiding scene whatever o.style says; the default style 6
    // is the one that belongs there.
    openBuild({{"6.HairBraided1", braidingScene(o)}}, "6.HairBraided1");
}

void BraidTest::openDecor(const DecorOptions& o) {
    // Saved before the load so that the decoration scene can read it as it starts. With 0 nothing
    // is written, which leaves the key as it was.
    if (o.hairNumber != 0) eng().prefs().setInt(game::keys::HairNumber, o.hairNumber);
    openBuild({{"7.BraidDecoration", decorScene(o)}}, "7.BraidDecoration");
}

void BraidTest::tapAt(Vec2 world, int heldFrames) {
    press(world);
    frames(heldFrames);
    release();
    frames(1);
}

// A frame is stepped after each move so that the scene sees the pointer at every checkpoint;
// without it, the next move would replace the position unseen. The whole stroke takes 4 + rest
// frames, so 5 by default.
void BraidTest::trace(int arrow, int rest) {
    press(checkpointAt(arrow, 1));
    frames(1);
    for (int k = 2; k <= 4; ++k) {
        moveTo(checkpointAt(arrow, k));
        frames(k == 4 ? rest : 1);
    }
    release();
    frames(1);
}

// The condition is tested before the first step, so one that already holds returns 0 with no frame
// run. Reaching the limit is not reported as a failure: the caller must compare the returned time
// or check the condition again. Time is the engine's, and the last frame may carry it slightly
// past the limit.
double BraidTest::until(const std::function<bool()>& holds, double seconds) {
    const double t0 = eng().time().time;
    while (!holds() && eng().time().time - t0 < seconds)
        frames(1);
    return eng().time().time - t0;
}

int BraidTest::completions() const {
    int n = 0;
    for (const auto& s : soundLog_)
        n += s.find(" complete_") != std::string::npos ? 1 : 0;
    return n;
}

int BraidTest::vibrations() const { return static_cast<int>(events("vibrate").size()); }

} // namespace braidtest
