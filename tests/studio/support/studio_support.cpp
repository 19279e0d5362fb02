/*
 * Builds the styling studio as JSON and drives it in a test engine. Small helpers turn names and
 * components into nodes, and scene() joins them into one object list whose components refer to
 * each other by path strings, so a node's name and nesting must match the paths that spell it.
 * load() saves the chosen character and hairstyle, hands that list to the engine and steps a
 * frame; after that a test moves objects directly, works the pointer, or calls buttons and
 * methods. Sounds reach the tests through a listener that restartRun() installs and the destructor
 * removes, since it writes into the fixture's own log.
 */
#include "studio/support/studio_support.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/draw/animation.h"
#include "engine/draw/camera.h"
#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/studio/making_manager.h"
#include "studio/support/studio_support.h"

namespace studiotest {

using engine::Vec2;

// The list number joins the word directly: frontColor(2, 3) gives "test/front2_3". The scene fills
// its lists through the same function, so a test that calls it gets the exact name to expect.
std::string frontColor(int list, int n) {
    return "test/front" + std::to_string(list) + "_" + std::to_string(n);
}
// Counts from 0, while the manager's characters list runs from "test/back_1" to "test/back_7".
// Numbers 1 to 5 therefore occur in both lists, and the name alone does not tell which list a
// picture came from.
std::string backColor(int n) { return "test/back_" + std::to_string(n); }
std::string item(const std::string& list, int n) {
    return "test/" + list + "_" + std::to_string(n);
}

namespace {

// Calls name with 0 to count - 1. Starting from json::array() makes a count of 0 an empty list
// rather than null, which the test of a brooch without pictures relies on.
json pictures(int count, const std::function<std::string(int)>& name) {
    json l = json::array();
    for (int i = 0; i < count; ++i)
        l.push_back(name(i));
    return l;
}

// Keys in extra are written last, so they add to the three defaults or replace them. guide() uses
// this to put its picture into a mask group.
json sprite(const std::string& picture, int order = 1, json extra = json::object()) {
    json s = {{"type", "Sprite"}, {"sprite", picture}, {"order", order}};
    for (auto& [k, v] : extra.items())
        s[k] = v;
    return s;
}

// The parameters are taken by value, so a caller's JSON is left alone. The "active" key is written
// only for a node that starts inactive.
json node(const std::string& name, json components = json::array(), json children = json::array(),
          bool active = true) {
    // `{}` arrives as null: read it as an empty list.
    if (components.is_null()) components = json::array();
    if (children.is_null()) children = json::array();
    json o = {{"name", name}, {"components", components}, {"children", children}};
    if (!active) o["active"] = false;
    return o;
}

// Works on a copy and replaces an earlier position, so it can wrap the result of node() directly
// in a list of children.
json at(json o, Vec2 p) {
    o["position"] = {p.x, p.y};
    return o;
}

// Starts disabled, so the object rests where the scene puts it until something enables the helper.
// The move takes 1 second, which is why tests wait about 1.1 seconds for a slide to end. With
// local true, as the three jewellery lists have it, the end point is marked as local.
json moveHelper(Vec2 to, bool local = false) {
    return {{"type", "TweenMoveHelper"},   {"enabled", false}, {"islocal", local},
            {"EndPoint", {to.x, to.y, 0}}, {"time", 1},        {"EaseType", 24}};
}

// A guide: the picture, revealed by its points' masks, then kPoints points in a row.
json guide(const std::string& name, int group) {
    // The picture is child 0, so point k sits at index k of the children and the tagging loop
    // below can use k directly. Putting another child in front would shift the tags onto the wrong
    // nodes.
    json children = json::array({node(
        "Picture", {sprite("test/arrow", 2, {{"maskInteraction", 1}, {"maskGroup", group}})})});
    // The four points land at x = -0.9, -0.3, 0.3 and 0.9 with y = 1. StudioTest::pointAt()
    // repeats this formula, so the two must change together.
    for (int k = 1; k <= kPoints; ++k)
        children.push_back(
            at(node("P" + std::to_string(k),
                    {{{"type", "SpriteMask"}, {"sprite", "test/dot"}, {"group", group}},
                     {{"type", "CircleCollider"}, {"radius", 0.1}, {"isTrigger", true}}}),
               {kFirstPointX + float(k - 1) * kPointGap, kGuideY}));
    // Only the first point starts as "BrushDetector". The tag marks the point to be reached next:
    // after P1 and P2 are traced, the tools test expects it on P3.
    for (int k = 1; k <= kPoints; ++k)
        children[k]["tag"] = k == 1 ? "BrushDetector" : "Player";
    // The whole guide starts inactive, so a test that finds it shown knows that a tool or the
    // manager turned it on.
    json g = node(name, json::array(), children, false);
    return g;
}

// hairType serves both as the component's type and as the start of the node's name. The listed
// paths begin with "Styles/", so the result has to be placed under a node of that name:
// pieces("Hair3", 3, true) lists "Styles/Hair3Style/Pieces/Piece0" to "Piece2".
json pieces(const std::string& hairType, int count, bool withComponent) {
    json children = json::array({node("Base", {sprite("test/base_hair")})});
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        // The base hair is visible from the start and the pieces are hidden. Names count from 0,
        // in step with the paths in the list.
        children.push_back(node("Piece" + std::to_string(i), {sprite("test/piece", 3)}, {}, false));
        list.push_back("Styles/" + hairType + "Style/Pieces/Piece" + std::to_string(i));
    }
    json comps = json::array();
    // Without the component the style keeps its nodes and pictures, so paths to them still resolve
    // and only the behaviour is absent.
    if (withComponent) {
        json c = {{"type", hairType}, {"Style2Hair", list}};
        // Only Hair3 and Hair4 get a picture for the base after the cut; the scissors test looks
        // for it on Pieces/Base.
        if (hairType != "Hair2") c["AfterScessorSprite"] = "test/base_cut";
        comps.push_back(c);
    }
    return node(hairType + "Style", comps, {node("Pieces", {}, children)});
}

json uiNode(const std::string& name, json components = json::array(), json children = json::array(),
            bool active = true, Vec2 pos = {0, 0}) {
    if (components.is_null()) components = json::array();
    // The rectangle comes first and the caller's components follow in their order. The size is 60
    // by 60 whatever the node is for, so only the position tells two UI nodes apart in layout.
    json c = {{{"type", "UiRect"}, {"anchoredPosition", {pos.x, pos.y}}, {"size", {60, 60}}}};
    for (auto& x : components)
        c.push_back(x);
    return node(name, c, children, active);
}

json binding(const std::string& target, const std::string& component, const std::string& method,
             json arg = nullptr) {
    json b = {{"target", target}, {"component", component}, {"method", method}};
    // Only a null argument is left out; a price of 0 would still be written as an argument.
    if (!arg.is_null()) b["arg"] = arg;
    return b;
}

// Takes a list of bindings, so even a single one has to be wrapped in braces by the caller.
json clickable(json bindings) { return {{"type", "Button"}, {"onClick", bindings}}; }

// Item buttons "0".."n-1" of a list, three levels under it (the list is their third ancestor);
// the locked ones carry the lock overlay at child 0, with its "CoinLock" button.
json itemButtons(int n, const std::string& method, const std::vector<int>& locked, int price) {
    // The bindings of one list are identical and carry no item number. What tells its buttons
    // apart is the name, the place and the lock.
    json buttons = json::array();
    for (int i = 0; i < n; ++i) {
        // Indices in locked that are not below n match no button and have no effect. A locked
        // button is not interactable, but the CoinLock button in its overlay is a button of its
        // own and keeps the price in its binding.
        const bool isLocked = std::find(locked.begin(), locked.end(), i) != locked.end();
        json b = {{"type", "Button"},
                  {"interactable", !isLocked},
                  {"onClick", {binding("Studio", "MakingManager", method)}}};
        json children = json::array();
        if (isLocked)
            children.push_back(uiNode(
                "Lock", {{{"type", "Image"}}},
                {uiNode("CoinLock",
                        {{{"type", "Image"}},
                         clickable({binding("Economy", "Economy2", "UnlockItems", price)})})}));
        // Buttons are 60 wide and 60 apart, so they stand edge to edge: six of them run from x =
        // -150 to 150, five from -150 to 90.
        buttons.push_back(uiNode(std::to_string(i), {{{"type", "Image"}}, b}, children, true,
                                 {float(-150 + 60 * i), 0}));
    }
    // The caller puts this node under the list, which gives paths such as
    // "Canvas/CrownList/Scroll/Content/4". The ancestors of a button are then Content, Scroll and
    // the list, in that order.
    return uiNode("Scroll", {}, {uiNode("Content", {}, buttons)});
}

// The characters differ only in the number in their name, so a test tells which one is showing by
// its path, for instance "Set/Bride/Front3" for character 3. They start inactive, and of the two
// eye pictures only Open is active.
json frontCharacter(int n) {
    return node("Front" + std::to_string(n), {sprite("test/front_body", 5)},
                {node("Hair", {},
                      {node("FrontHair", {sprite("test/front_hair", 6)}),
                       node("BackHair", {sprite("test/back_hair", 4)})}),
                 node("Face", {sprite("test/face", 6)}), node("Crown", {sprite("", 7)}),
                 node("NoseRing", {sprite("", 7)}), node("Neckless", {sprite("", 7)}),
                 node("Blush", {sprite("test/blush", 6)}), node("EarRing", {sprite("", 7)}),
                 node("Dress", {sprite("test/dress", 6)}),
                 node("DefualtDress", {sprite("test/default_dress", 6)}),
                 node("Eyes", {{{"type", "Blinking"}}},
                      {node("Open", {sprite("test/eye_open", 7)}),
                       node("Closed", {sprite("test/eye_closed", 7)}, {}, false)})},
                false);
}

} // namespace

// An option that removes something has to act in two places: the node is left out, and a reference
// to it becomes null instead of a path that leads nowhere. Renaming a node here means changing the
// paths in this function and in the tests that spell it.
json scene(const Options& o) {
    json objects = json::array();
    // The pointer helpers turn world points into screen points through this camera, so the scene
    // needs it even for tests that look at no picture.
    objects.push_back(
        at(node("Main Camera", {{{"type", "Camera"}, {"orthographicSize", 4.8}}}), {0, 0}));
    if (o.ads) objects.push_back(adtest::managerObject());

    // The starting picture occurs in none of the manager's lists, so any other picture here shows
    // that something has set it. The manager refers to this one node twice, as CharacterImage and
    // as BackCharacter.
    objects.push_back(node("Back", {sprite("test/back_initial", 0)}));

    // The hairstyles.
    json style1 = node(
        "Hair1Style",
        o.hairComponents ? json::array({{{"type", "Hair1"},
                                         {"Hair2", "Styles/Hair1Style/Hair2"},
                                         {"Hair3", "Styles/Hair1Style/Hair3"},
                                         {"SHair1", "Styles/Hair1Style/SHair1"},
                                         {"SHair2", "Styles/Hair1Style/SHair2"},
                                         {"StraightArrowAnim", "Styles/Hair1Style/StraightHint"},
                                         {"CircularArrowAnim", "Styles/Hair1Style/CircularHint"}}})
                         : json::array(),
        {node("Hair2", {sprite("test/hair_uncurled")}),
         node("Hair3", {sprite("test/hair_curled")}, {}, false),
         node("SHair1", {sprite("test/hair_unstraight")}),
         node("SHair2", {sprite("test/hair_straight")}, {}, false), node("StraightHint"),
         node("CircularHint", {}, {}, false)});
    // The first style is made by hand because it has before and after pairs instead of a row of
    // pieces: the uncurled and unstraightened pictures are active, their counterparts hidden. The
    // other three differ in type and number of pieces.
    objects.push_back(node("Styles", {},
                           {style1, pieces("Hair2", o.pieces2, o.hairComponents),
                            pieces("Hair3", o.pieces3, o.hairComponents),
                            pieces("Hair4", o.pieces4, o.hairComponents)}));

    // Guides, each in its own mask group.
    json guides = json::array();
    // The number rises only when a guide is built, so groups stay distinct and without gaps. With
    // all guides present the brush guides take 1 to 6 and LeftToRight takes 7; leaving out
    // LeftArrow moves RighttArrow to 1.
    int group = 1;
    // Asked for the node, for the brush's references and for the manager's LeftToRightArrow, so
    // that a name in missingGuides disappears from all of them together.
    auto missing = [&](const std::string& n) {
        return std::find(o.missingGuides.begin(), o.missingGuides.end(), n) !=
               o.missingGuides.end();
    };
    for (const char* name : kBrushGuides)
        if (!missing(name)) guides.push_back(guide(name, group++));
    if (!missing("LeftToRight")) guides.push_back(guide("LeftToRight", group++));
    guides.push_back(node("Hint0"));
    guides.push_back(node("Hint1"));
    // Tags the last entry, so it has to stay directly behind the line that adds Hint1. Hint0 goes
    // without a tag.
    guides[guides.size() - 1]["tag"] = "BrushDetector";
    objects.push_back(node("Guides", {}, guides));

    // The tools, off to the right until they slide in to (0, -3).
    auto guidePath = [&](const char* n) -> json {
        return missing(n) ? json(nullptr) : json(std::string("Guides/") + n);
    };
    // The slide keeps y at -3 and only moves x from 4 to 0. The shampo references link the steps:
    // the scissors name Brush2, and the brush names BrouchStage.
    objects.push_back(
        at(node("Brush2", {sprite("test/brush", 5),
                           {{"type", "BoxCollider"}, {"size", {0.3, 0.3}}, {"isTrigger", true}},
                           {{"type", "Body"}},
                           {{"type", "GuidePoints"}},
                           {{"type", "Brush"},
                            {"shampo", "BrouchStage"},
                            {"Left", guidePath("LeftArrow")},
                            {"Right", guidePath("RighttArrow")},
                            {"Straight", guidePath("StraightArrow")},
                            {"Circular", guidePath("circularArrow")},
                            {"LeftToRight2", guidePath("LeftToRight2")},
                            {"LeftToRight3", guidePath("LeftToRight3")},
                            {"CircularHints", {"Guides/Hint0", "Guides/Hint1"}}},
                           moveHelper({0, -3})}),
           {4, -3}));
    // Both blades start with their rotation disabled. The tools test expects it to run only while
    // the scissors are being moved, and the angle to be back at 0 after the release.
    auto blade = [](const std::string& n) {
        return node(n, {{{"type", "TweenRotateHelper"},
                         {"enabled", false},
                         {"EndingRotation", {0, 0, 20}},
                         {"time", 0.1},
                         {"loopType", 2}}});
    };
    // The clip appears in the sound log as "Scissor snip", so the node's name is part of what
    // tests compare. Hair1 points at the first style's SHair1 whichever hairstyle is chosen, which
    // is why the tests look there for "test/hair_cut" with the other styles too.
    objects.push_back(at(node("Scissor",
                              {sprite("test/scissors", 5),
                               {{"type", "BoxCollider"}, {"size", {0.3, 0.3}}, {"isTrigger", true}},
                               {{"type", "Body"}},
                               {{"type", "SoundSource"}, {"clip", "snip"}},
                               {{"type", "GuidePoints"}},
                               {{"type", "Scessor"},
                                {"shampo", "Brush2"},
                                {"Hair1", "Styles/Hair1Style/SHair1"},
                                {"afterCutting1", "test/hair_cut"}},
                               moveHelper({0, -3})},
                              {blade("BladeA"), blade("BladeB")}),
                         {4, -3}));

    // The brooch stage: the brooch at home, the spot over the hair, its button, the menu.
    json brooch =
        at(node("Brooch",
                {sprite("test/brooch_initial", 8),
                 {{"type", "CircleCollider"}, {"radius", 0.2}, {"isTrigger", true}},
                 {{"type", "Body"}},
                 {{"type", "Brouch"},
                  {"brouches", pictures(o.brouches, [](int i) { return item("brooch", i); })}}}),
           {0, -3});
    // The tag has to be set before the next statement, which copies the brooch into the stage's
    // children.
    brooch["tag"] = "brouch";
    // The stage starts inactive, so a test has to activate it and step a frame before the brooch
    // can be used. The brooch's home (0, -3) and the spot (0, 2) are repeated as constants in the
    // tools test.
    objects.push_back(node(
        "BrouchStage", {},
        {brooch,
         at(node("Spot",
                 {{{"type", "BoxCollider"}, {"size", {0.4, 0.4}}, {"isTrigger", true}},
                  {{"type", "BrouchCollider"}, {"FrontSwitchBtn", "BrouchStage/FrontSwitchBtn"}}}),
            {0, 2}),
         node("FrontSwitchBtn", {}, {}, false), node("Menu")},
        false));

    // The carried root with the seven front characters.
    json fronts = json::array();
    // All seven are built whatever frontCharacters says; that option only sets how many of them
    // the manager's list names.
    for (int n = 1; n <= 7; ++n)
        fronts.push_back(frontCharacter(n));
    objects.push_back(node("Set", {}, {node("Bride", {}, fronts)}));

    // The UI.
    const std::vector<int> lockedColor = {3}, lockedItem = {4};
    // Sliding panels are placed away from their end points: the colour panel goes from y = -600 to
    // -300, the jewellery lists from x = 572 to 233. The locked indices, 3 for colours and 4 for
    // jewellery, must agree with the paths given to the economy below.
    json canvas = json::array(
        {uiNode("Loading", {{{"type", "Image"}}}, {}, false), uiNode("AdCaller", {}, {}, false),
         uiNode("RefBrouch", {{{"type", "Image"}, {"raycastTarget", false}}}, {}, false),
         uiNode("NextSwitch", {}, {}, false),
         uiNode(
             "Colors", {},
             {uiNode(
                 "ColorPanel",
                 {{{"type", "Animation"}, {"controller", "test_colors"}, {"playOnEnable", false}},
                  moveHelper({0, -300})},
                 {itemButtons(6, "HairColor1", lockedColor, 40)}, true, {0, -600})}),
         uiNode("Button1", {moveHelper({200, -380})}, {}, true, {400, -380}),
         uiNode("Jewellery", {moveHelper({0, -380})}, {}, true, {0, -700}),
         uiNode("NoseRingList", {moveHelper({233, 100}, true)},
                {itemButtons(5, "ChangeNoseRing", lockedItem, 30)}, true, {572, 0}),
         uiNode("NeckLessList", {moveHelper({233, 100}, true)},
                {itemButtons(5, "ChangeNeckLess", lockedItem, 30)}, true, {572, 0}),
         uiNode("CrownList", {moveHelper({233, 100}, true)},
                {itemButtons(5, "ChangeCrown", lockedItem, 60)}, true, {572, 0}),
         uiNode("ToHome", {moveHelper({0, 400})}, {}, true, {0, 600}), uiNode("JButton"),
         uiNode("NeedCoins", {}, {}, false)});
    objects.push_back(
        node("Canvas", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}, canvas));

    // Without the manager the item buttons still bind to "Studio", so such a scene logs content
    // errors for them as well. Tests that use it have to filter the log by component.
    if (o.controller) {
        // A count below seven gives the manager a shorter list, while one above seven adds paths
        // that no node answers to.
        json fronts2 = json::array();
        for (int n = 1; n <= o.frontCharacters; ++n)
            fronts2.push_back("Set/Bride/Front" + std::to_string(n));
        // The list lengths are fixed except for Style1BackColor and FrontCharacters, which follow
        // the options. s_brouch keeps four pictures even when the brouches option gives the brooch
        // itself fewer.
        objects.push_back(
            node("Studio",
                 {{{"type", "MakingManager"},
                   {"loadingPanel", "Canvas/Loading"},
                   {"AdCallerObject", "Canvas/AdCaller"},
                   {"CharacterImage", "Back"},
                   {"characters",
                    pictures(7, [](int i) { return "test/back_" + std::to_string(i + 1); })},
                   {"FrontCharacters", fronts2},
                   {"BackCharacter", "Back"},
                   {"brouch", "BrouchStage"},
                   {"ref_brouch", "Canvas/RefBrouch"},
                   {"ref_brouchPanel", "BrouchStage/Menu"},
                   {"next_switch", "Canvas/NextSwitch"},
                   {"s_brouch", pictures(4, [](int i) { return item("brooch", i); })},
                   {"Style1FrontColor", pictures(6, [](int i) { return frontColor(1, i); })},
                   {"Style1BackColor", pictures(o.backColors, [](int i) { return backColor(i); })},
                   {"Style2FrontColor", pictures(6, [](int i) { return frontColor(2, i); })},
                   {"Style3FrontColor", pictures(6, [](int i) { return frontColor(3, i); })},
                   {"Style4FrontColor", pictures(6, [](int i) { return frontColor(4, i); })},
                   {"Styles",
                    {"Styles/Hair1Style", "Styles/Hair2Style", "Styles/Hair3Style",
                     "Styles/Hair4Style"}},
                   {"Scessor", "Scissor"},
                   {"Brush2", "Brush2"},
                   {"LeftToRightArrow",
                    missing("LeftToRight") ? json(nullptr) : json("Guides/LeftToRight")},
                   {"_char_vorla", o.charVorla ? json("Set/Bride") : json(nullptr)},
                   {"colors", "Canvas/Colors/ColorPanel"},
                   {"Button1", "Canvas/Button1"},
                   {"Colors", "Canvas/Colors"},
                   {"jewlaryPanel", "Canvas/Jewellery"},
                   {"ToHome", "Canvas/ToHome"},
                   {"jButton", "Canvas/JButton"},
                   {"NoseRingList", "Canvas/NoseRingList"},
                   {"NoseRingSprites", pictures(5, [](int i) { return item("nose", i); })},
                   {"NeckLessList", "Canvas/NeckLessList"},
                   {"NecklessSprites", pictures(5, [](int i) { return item("neck", i); })},
                   {"CrownList", "Canvas/CrownList"},
                   {"CownSprites", pictures(5, [](int i) { return item("crown", i); })}}}));
    }
    // Names the locked button of each list, colours first, then nose rings, necklaces and crowns.
    // The first path is "Canvas/Colors/ColorPanel/Scroll/Content/3".
    json locks = json::array();
    for (const char* list : {"Colors/ColorPanel", "NoseRingList", "NeckLessList", "CrownList"})
        locks.push_back(std::string("Canvas/") + list + "/Scroll/Content/" +
                        (std::string(list) == "Colors/ColorPanel" ? "3" : "4"));
    // Built under every option, because the CoinLock buttons bind to it by this name.
    objects.push_back(node(
        "Economy",
        {{{"type", "Economy2"}, {"lockItems", locks}, {"notEnoughCoins", "Canvas/NeedCoins"}}}));
    // celebrations() looks for lines that begin with "SoundManager cheer_", so both this node's
    // name and the start of the cheer clips' names matter to it.
    if (o.sound)
        objects.push_back(node("SoundManager", {{{"type", "SoundManager_Own"},
                                                 {"clickSound", {"click_1"}},
                                                 {"celebrationSounds", {"cheer_1", "cheer_2"}}},
                                                {{"type", "SoundSource"}}}));
    return {{"objects", objects}};
}

// ---- the fixture -------------------------------------------------------------------------

StudioTest::StudioTest() { restartRun(); }

// Runs from the constructor and again inside tests that need a second launch. The asset lookup,
// the carried character and the sound listener are not members of the engine, so a new engine
// alone would not reset them, and the character carried by one run could show up in the next.
void StudioTest::restartRun() {
    restart();
    engine::assets::setLookup(nullptr);
    game::MakingManager::carriedCharacter.reset();
    soundLog_.clear();
    // A notice with an empty clip is logged as a stop, so playing and stopping read "Scissor snip"
    // and "Scissor stop".
    engine::sound::setListener([this](const engine::sound::Notice& n) {
        soundLog_.push_back(n.source + " " + (n.clip.empty() ? std::string("stop") : n.clip));
    });
    // The colour panel's Animation asks for this controller by name, so it has to be registered
    // before a scene is loaded.
    engine::anim::registerController(
        "test_colors", json::parse(R"({"default": "Pop", "clips": {"Pop": {"length": 0.5,
            "tracks": [{"path": "", "property": "scale",
                        "keys": [[0, [1.2, 1.2, 1]], [0.5, [1, 1, 1]]]}]}}})"));
}

// The listener holds a pointer to this fixture, and a sound played after its end would otherwise
// write into a destroyed log.
StudioTest::~StudioTest() {
    engine::sound::setListener(nullptr);
    engine::anim::clearRegistered();
}

void StudioTest::load(const Options& o) { load(o, scene(o)); }

// Takes a ready scene, so a test can alter the JSON from scene() first. Of the options only
// character and hair are read here; the others have already done their work in scene().
void StudioTest::load(const Options& o, const json& file) {
    // Saved before the build is loaded, so that the values are in place when the first frame runs
    // the starts.
    eng().prefs().setInt("CharacterNumber", o.character);
    eng().prefs().setInt("HairNumber", o.hair);
    std::vector<std::pair<std::string, json>> build = {{"HairMaking", file}};
    // These scenes hold no objects; they only give the studio's exits a name that can be opened.
    for (const char* other : {"MakeUp&DressUp", "DressUp", "HairWashing", "menu"})
        build.emplace_back(other, json{{"objects", json::array()}});
    loadBuild(build);
    frames(1);
}

// Also used for inactive objects, such as the brooch stage before it is shown. A wrong path throws
// with its text, so the test fails with the path in its message.
engine::GameObject& StudioTest::object(const std::string& p) {
    auto* o = eng().find(p);
    if (!o) throw std::runtime_error("no object at " + p);
    return *o;
}

// A Sprite wins over an Image when an object has both. An object with neither gives an empty
// string, while a missing object throws.
std::string StudioTest::pictureAt(const std::string& p) {
    auto& o = object(p);
    if (auto* s = o.getComponent<engine::Sprite>()) return s->sprite.name;
    if (auto* i = o.getComponent<engine::Image>()) return i->sprite.name;
    return "";
}

// The frame after each step lets the engine see the tool at every point; setting all positions
// within one frame would leave only the last one to be noticed.
void StudioTest::carry(const std::string& tool, const std::vector<int>& points) {
    auto& t = object(tool).transform();
    for (int k : points) {
        const Vec2 p = pointAt(k);
        t.setPosition({p.x, p.y, 0});
        frames(1);
    }
}

namespace {
Vec2 screenOf(engine::Engine& e, Vec2 world) {
    return engine::worldToScreen(e, engine::Vec3(world));
}
} // namespace

// Only reports the pointer to the input system. The caller has to step a frame before the game
// reacts, and the same holds for moveTo() and release().
void StudioTest::press(Vec2 world) {
    eng().system<engine::input::Input>().pointerDown(screenOf(eng(), world));
}
void StudioTest::moveTo(Vec2 world) {
    eng().system<engine::input::Input>().pointerMove(screenOf(eng(), world));
}
// Lifts the pointer where it last was, so the release itself adds no movement.
void StudioTest::release() {
    auto& in = eng().system<engine::input::Input>();
    in.pointerUp(in.pointerScreen());
}

// The press gets a frame of its own, so the object is grabbed before the first move. Four points
// with a release take six frames. With releaseAtEnd false the pointer stays down and the caller
// has to release it.
void StudioTest::drag(const std::string& path, const std::vector<Vec2>& points, bool releaseAtEnd) {
    press(object(path).transform().position().xy());
    frames(1);
    for (Vec2 p : points) {
        moveTo(p);
        frames(1);
    }
    if (releaseAtEnd) {
        release();
        frames(1);
    }
}

// Clicks the component directly, so the button's place on the screen plays no part. A click that
// is refused throws, so a test that expects a refusal cannot use this helper.
void StudioTest::clickButton(const std::string& path) {
    auto* b = object(path).getComponent<engine::Button>();
    if (!b) throw std::runtime_error(path + " has no Button");
    if (!b->click()) throw std::runtime_error(path + " did not take the click");
}

// The throw happens inside the guarded call, so an unknown method ends up in the log like other
// content errors and can be read with contentErrors().
void StudioTest::callOn(engine::Component& c, const std::string& method, const engine::Value& arg) {
    eng().guarded(&c, method.c_str(), [&] {
        if (!c.call(method, arg)) throw std::runtime_error("no method " + method);
    });
}

// rfind() with position 0 only tests the start of the line. The manager's click and stop lines do
// not match, so the size of the result is the number of cheers played since the last restartRun().
std::vector<std::string> StudioTest::celebrations() const {
    std::vector<std::string> out;
    for (const auto& line : soundLog_)
        if (line.rfind("SoundManager cheer_", 0) == 0) out.push_back(line);
    return out;
}

} // namespace studiotest
