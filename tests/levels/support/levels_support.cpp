/*
 * Builds the levels' scenes as JSON and drives them for the tests. Small builders make single
 * components and objects, and mapScene(), cuttingScene() and spaScene() join them, with components
 * naming other objects by path, so a renamed or moved object needs its references changed as well.
 * The LevelsTest constructor installs the listeners and animation controllers, then open() loads a
 * scene and runs its first frame. After that the pointer helpers feed input in world coordinates,
 * frames let the scene react, and sounds() reads back what the listener logged.
 */
#include "levels/support/levels_support.h"

#include "engine/audio/output.h"
#include "engine/core/scenes.h"
#include "engine/draw/animation.h"
#include "engine/draw/camera.h"
#include "engine/draw/particles.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/shell/keys.h"

namespace levelstest {

using engine::Vec2;

namespace {

// One entry of a button's onClick list. The argument is left out when it is null; a 0 is not null
// and is kept, which the first spa tool's ToolClick needs.
json bind(const std::string& target, const std::string& component, const std::string& method,
          json arg = nullptr) {
    json b = {{"target", target}, {"component", component}, {"method", method}};
    if (!arg.is_null()) b["arg"] = arg;
    return b;
}

json rect(Vec2 at, Vec2 size = {100, 100}) {
    return {{"type", "UiRect"}, {"anchoredPosition", {at.x, at.y}}, {"size", {size.x, size.y}}};
}

// An empty onClick array gives a button that calls nothing. The children key is written only if
// there are children.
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

// The entries of extra are set last and replace whole keys. An extra "components" therefore drops
// the default rect and has to bring its own, as PriceText does, while a change to one component is
// made on the returned object.
json uiObject(const std::string& name, Vec2 at, bool active = true, json extra = json::object()) {
    json o = {{"name", name}, {"active", active}, {"components", {rect(at)}}};
    for (auto& [k, v] : extra.items())
        o[k] = v;
    return o;
}

json camera(Vec2 at, float size) {
    return {{"name", "Main Camera"},
            {"position", {at.x, at.y, -10}},
            {"components", {{{"type", "Camera"}, {"orthographicSize", size}}}}};
}

// Without a colour the key is left out, so the component keeps its own default.
json sprite(const std::string& pic, int order, json color = nullptr) {
    json s = {{"type", "Sprite"}, {"sprite", pic}, {"order", order}};
    if (!color.is_null()) s["color"] = color;
    return s;
}

// A trigger unless told otherwise.
json box(Vec2 size, bool trigger = true) {
    return {{"type", "BoxCollider"}, {"size", {size.x, size.y}}, {"isTrigger", trigger}};
}

} // namespace

// The sound manager plays through the source on its own object, which A_Source names, so the name
// "Sound" stands in both places.
json soundManager() {
    return {{"name", "Sound"},
            {"components",
             {{{"type", "SoundSource"}},
              {{"type", "SoundManagerObj"},
               {"A_Source", "Sound"},
               {"Clicks", {"click_1", "click_2"}},
               {"CompletionSound", {"complete_1", "complete_2"}},
               {"CoinAd", "coin_add"},
               {"CoinSub", "coin_sub"}}}}};
}

// The two panels are written here as bare names. Scenes that keep them under a canvas overwrite
// them through components[1], so the handler must stay second, after the Text.
json coinBar() {
    return {{"name", "Bar"},
            {"components",
             {{{"type", "Text"}},
              {{"type", "CoinsHandlerObj"},
               {"CoinsText", "Bar"},
               {"MainPanel", "Dim"},
               {"NeedCoin_Popup", "NeedCoins"}}}}};
}

// ---- the map ------------------------------------------------------------------------------

json mapScene(const MapOptions& o) {
    // Everything on the map screen is gathered here and later becomes the children of "Canvas",
    // which is why the references below start with "Canvas/".
    json canvas = json::array();
    // The buttons stand 100 apart, at x -50, 50 and 150, and pass their own number to BtnClick.
    for (int i = 1; i <= 3; ++i)
        canvas.push_back(uiButton("Level" + std::to_string(i), {-150.0f + 100 * i, -200},
                                  {bind("Map", "SelectionObj", "BtnClick", i)}));
    // One click makes two calls, the first with the price of 60 and the second with the lock's own
    // object. That path works because the lock is a child of Level4.
    json lock = uiButton(
        "MapLvl4Lock", {0, 0},
        {bind("Map", "SelectionObj", "CoinsLockBtn_Click", 60),
         bind("Map", "SelectionObj", "GetName_Click", {{"object", "Canvas/Level4/MapLvl4Lock"}})});
    // Level4 starts not interactable while its lock, a button of its own on top of it, can be
    // clicked.
    canvas.push_back(
        uiButton("Level4", {0, 300}, {bind("Map", "SelectionObj", "BtnClick", 4)}, false, {lock}));
    json feet = json::array();
    // Each footprint is added twice, as an object and as a path in the list, so that the map's
    // FootSteps has them in the same order. They start hidden, 40 apart from x -200 on; with no
    // footprints the list is empty.
    for (int k = 0; k < o.footprints; ++k) {
        json f = uiObject("Foot" + std::to_string(k), {-200.0f + 40 * k, 0}, false);
        f["scale"] = {0.2, 0.2, 1};
        canvas.push_back(f);
        feet.push_back("Canvas/Foot" + std::to_string(k));
    }
    // These objects are there in any case; the decorations option decides further down whether the
    // map refers to them.
    for (const char* d : {"Cloud1", "Cloud2", "Mini1", "Mini2"})
        canvas.push_back(uiObject(d, {0, 0}));
    canvas.push_back(uiObject("Cover", {0, 0}, false));
    canvas.push_back(uiButton("DiffBtn", {-200, 400}, {bind("Map", "SelectionObj", "DiffFind")}));
    canvas.push_back(uiButton("CardsBtn", {200, 400}, {bind("Map", "SelectionObj", "Matching")}));
    canvas.push_back(uiObject("Dim", {0, 0}, false));
    // The Yes button is the child that carries the purchase; the panel around it starts hidden.
    canvas.push_back(uiObject(
        "Confirm", {0, 0}, false,
        {{"children",
          {uiButton("Yes", {0, -100}, {bind("Map", "SelectionObj", "Unlock_Procedure_Coins")})}}}));
    canvas.push_back(uiObject("Broke", {0, 0}, false));
    canvas.push_back(uiObject("NeedCoins", {0, 0}, false));
    canvas.push_back(
        uiObject("PriceText", {0, 0}, true, {{"components", {rect({0, 0}), {{"type", "Text"}}}}}));
    if (o.viewer) {
        json pages = json::array();
        json pageList = json::array();
        // Page 0 alone starts active, and the list of paths keeps the page order.
        for (int p = 0; p < 4; ++p) {
            pages.push_back(uiObject("Page" + std::to_string(p), {0, 0}, p == 0));
            pageList.push_back("Canvas/Viewer/Page" + std::to_string(p));
        }
        pages.push_back(
            uiButton("Next", {200, 0}, {bind("Canvas/Viewer", "ScrollerItemMove", "NextClicked")}));
        json prev =
            uiButton("Prev", {-200, 0}, {bind("Canvas/Viewer", "ScrollerItemMove", "PrevClicked")});
        // Starts hidden, in keeping with the first page being the one shown.
        prev["active"] = false;
        pages.push_back(prev);
        pages.push_back(uiObject("AdLoading", {0, 0}, true));
        json viewer = uiObject("Viewer", {0, -400}, true, {{"children", pages}});
        // Appended after the rect that uiObject() put in, so the viewer keeps its place on the
        // canvas.
        viewer["components"].push_back({{"type", "ScrollerItemMove"},
                                        {"items", pageList},
                                        {"next", "Canvas/Viewer/Next"},
                                        {"prev", "Canvas/Viewer/Prev"},
                                        {"AdLoading", "Canvas/Viewer/AdLoading"}});
        canvas.push_back(viewer);
    }
    // With listLock off the lock button still exists but is missing from the map's list, which is
    // written as an empty array.
    json map = {
        {"type", "SelectionObj"},
        {"FootSteps", feet},
        {"PanelCol", "Canvas/Cover"},
        {"On_Coins_Lock", o.listLock ? json::array({"Canvas/Level4/MapLvl4Lock"}) : json::array()},
        {"MainPanel", "Canvas/Dim"},
        {"OnCoinUnlock_Pop", "Canvas/Confirm"},
        {"GetCoinVideo_Popup", "Canvas/Broke"},
        {"PopUp_coinText", "Canvas/PriceText"}};
    // When this is off the four keys are absent altogether, not null.
    if (o.decorations) {
        map["Cloud1"] = "Canvas/Cloud1";
        map["Cloud2"] = "Canvas/Cloud2";
        map["Mini1"] = "Canvas/Mini1";
        map["Mini2"] = "Canvas/Mini2";
    }
    json objects =
        json::array({adtest::managerObject(),
                     {{"name", "Canvas"},
                      {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
                      {"children", canvas}},
                     {{"name", "Map"}, {"components", {map}}}});
    if (o.soundManager) objects.push_back(soundManager());
    // The bar stands outside the canvas while its two panels are inside, so the bare names from
    // coinBar() are replaced by full paths.
    if (o.coinBar) {
        json bar = coinBar();
        bar["components"][1]["MainPanel"] = "Canvas/Dim";
        bar["components"][1]["NeedCoin_Popup"] = "Canvas/NeedCoins";
        objects.push_back(bar);
    }
    return {{"objects", objects}};
}

// ---- hair cutting -------------------------------------------------------------------------

namespace {
// The order matters: the first three are placed on the left and the last three on the right by
// index. The spellings are also compared one by one below, so a changed name must be changed there
// too.
const char* const kGroups[] = {"LHair1", "LHair2", "LHairs3", "RHairs1", "RHairs2", "RHairs3"};
// Left groups stand at -2.0, -1.3 and -0.6, right ones at 0.6, 1.3 and 2.0, which leaves a gap
// round the middle.
float groupX(int g) { return g < 3 ? -2.0f + 0.7f * g : 0.6f + 0.7f * (g - 3); }
constexpr float kGroupY = 0.5f;
constexpr float kStaticY = 3.5f;
constexpr Vec2 kTip{0, 0.6f};
} // namespace

// Gives the place that cuttingScene() uses for the group, so tests need no copied numbers. An
// unknown name throws, which stops the test at the misspelling.
Vec2 groupPoint(const std::string& group) {
    for (int g = 0; g < 6; ++g)
        if (group == kGroups[g]) return {groupX(g), kGroupY};
    throw std::runtime_error("no group " + group);
}
Vec2 staticHairPoint() { return {0, kStaticY}; }
Vec2 tipOffset() { return kTip; }
// Any name other than the first two gets the grower's place, so a misspelt tool does not fail here
// as a group does. cuttingScene() places its tools by the same function.
Vec2 toolHome(const std::string& tool) {
    if (tool == "Scissor") return {0.16f, -3.35f};
    if (tool == "Straight") return {2.69f, -2.98f};
    return {-2.29f, -2.22f};
}

// The options leave out or resize single parts, so that a test can see how the level copes with
// them.
json cuttingScene(const CuttingOptions& o) {
    json objects = json::array({camera({0, 0.4f}, 5.8f), adtest::managerObject()});
    json pictures = json::array();
    json tools = {{"Scissor", "Scissor"}, {"Grower", "Grower"}, {"Straight", "Straight"}};
    // The six groups and the static hair share this component with the same tools and sounds; what
    // differs is the list of straight pictures, chosen by name below.
    auto handler = [&](const std::string& name) {
        json h = {{"type", "MianHairHandler"},
                  {"Scissor", "Scissor"},
                  {"Grower", "Grower"},
                  {"Straight", "Straight"},
                  {"WinkedEye", "WinkedEye"},
                  {"ScissorSound", "Sounds/Scissor"},
                  {"StarighSound", "Sounds/Straight"},
                  {"GrowerSound", "Sounds/Grower"}};
        // Numbers the pictures from 0, so list(3, "straight_r3_") gives straight_r3_0 to
        // straight_r3_2, and 0 gives an empty list.
        auto list = [&](int n, const std::string& stem) {
            json l = json::array();
            for (int i = 0; i < n; ++i)
                l.push_back(stem + std::to_string(i));
            return l;
        };
        // This list's length is an option, so it can be made shorter or longer than the group's
        // three lengths. The other lists have a fixed length of three.
        if (name == "RHairs2") h["R_Hairs2"] = list(o.straightPictures, "straight_r2_");
        if (name == "RHairs3") h["R_Hairs3"] = list(3, "straight_r3_");
        if (name == "LHair2") h["L_Hairs2"] = list(3, "straight_l2_");
        if (name == "LHairs3") h["L_Hairs3"] = list(3, "straight_l3_");
        if (name == "StaticHair") h["StraightUppHair"] = "straight_top";
        return h;
    };
    for (int g = 0; g < 6; ++g) {
        const std::string name = kGroups[g];
        // LHair2 is the one group whose number of lengths can be set.
        const int lengths = name == "LHair2" ? o.lengths : 3;
        json children = json::array();
        for (int i = 0; i < lengths; ++i) {
            const std::string len = "Len" + std::to_string(i);
            // A longer length reaches lower; each contact covers its length's lower part.
            json contact = {{"name", "Contact"},
                            {"position", {0, 0}},
                            {"components", {box({0.5f, 1.2f}), {{"type", "HairControll"}}}}};
            // The index is compared with startLength as text. At most one length is active, and a
            // startLength that matches no index leaves them all hidden.
            children.push_back({{"name", len},
                                {"active", std::to_string(i) == o.startLength},
                                {"components", {sprite(name + "_" + len, 5)}},
                                {"children", {contact}}});
            // Every length is listed as a path such as "LHair1/Len0", to be handed to the level as
            // AllWorkingHairs together with the static and back hair.
            pictures.push_back(name + "/" + len);
        }
        json group = {{"name", name}, {"position", {groupX(g), kGroupY}}, {"children", children}};
        // Without growerHandler the RHairs3 group loses its handler but keeps its lengths and
        // contacts.
        if (name != "RHairs3" || o.growerHandler) group["components"] = {handler(name)};
        objects.push_back(group);
    }
    // Its single contact uses UpperHairControll where the lengths use HairControll. Shine and Band
    // are empty objects that come after the contact.
    objects.push_back({{"name", "StaticHair"},
                       {"position", {0, kStaticY}},
                       {"components", {sprite("top", 6), handler("StaticHair")}},
                       {"children",
                        {{{"name", "Contact"},
                          {"components", {box({2.0f, 0.8f}), {{"type", "UpperHairControll"}}}}},
                         {{"name", "Shine"}},
                         {{"name", "Band"}}}}});
    pictures.push_back("StaticHair");
    objects.push_back({{"name", "LBackHair"},
                       {"position", {-1.5f, 1.5f}},
                       {"components", {sprite("back_l", 1)}}});
    objects.push_back(
        {{"name", "RBackHair"}, {"position", {1.5f, 1.5f}}, {"components", {sprite("back_r", 1)}}});
    pictures.push_back("LBackHair");
    pictures.push_back("RBackHair");
    // The tool's own box is for picking it up, while the tip is a separate child with a body and a
    // small trigger circle for touching the hair.
    auto tool = [&](const std::string& name, const std::string& tip, bool withTip, bool animation) {
        Vec2 home = toolHome(name);
        json comps = {sprite(name, 20), box({1.0f, 1.6f}), {{"type", "HairCuttingDrag"}}};
        // Added but disabled, so the tool does not animate from the start. The "work" controller
        // it names is registered by the fixture's constructor.
        if (animation)
            comps.push_back({{"type", "Animation"}, {"controller", "work"}, {"enabled", false}});
        json t = {{"name", name}, {"position", {home.x, home.y}}, {"components", comps}};
        // The tip starts inactive. Leaving it out drops the children key as a whole.
        if (withTip)
            t["children"] = {{{"name", tip},
                              {"active", false},
                              {"position", {kTip.x, kTip.y}},
                              {"components",
                               {{{"type", "CircleCollider"}, {"radius", 0.1}, {"isTrigger", true}},
                                {{"type", "Body"}}}}}};
        return t;
    };
    // The scissors' tip is the one that an option can remove, and the grower is the one tool
    // without an animation.
    objects.push_back(tool("Scissor", "ColScissor", o.scissorTip, true));
    objects.push_back(tool("Straight", "ColStraight", true, true));
    objects.push_back(tool("Grower", "ColGrower", true, false));
    objects.push_back({{"name", "WinkedEye"}, {"active", false}});
    // The handlers reach these sources as "Sounds/Scissor" and so on, and the clip names are the
    // ones open() gives a length to.
    objects.push_back(
        {{"name", "Sounds"},
         {"children",
          {{{"name", "Scissor"}, {"components", {{{"type", "SoundSource"}, {"clip", "snip"}}}}},
           {{"name", "Straight"}, {"components", {{{"type", "SoundSource"}, {"clip", "steam"}}}}},
           {{"name", "Grower"}, {"components", {{{"type", "SoundSource"}, {"clip", "grow"}}}}}}}});
    objects.push_back({{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
                       {"children",
                        {uiButton("NextBtn", {200, -300}, json::array(), false),
                         uiObject("Dim", {0, 0}, false), uiObject("NeedCoins", {0, 0}, false)}}});
    // Sets the Next button to scale 0. It addresses the last object and its first child, so it has
    // to follow directly after the canvas is added, with NextBtn first in the list.
    objects[objects.size() - 1]["children"][0]["scale"] = {0, 0, 1};
    // The level gets the full list of pictures, so this must come after the groups, the static
    // hair and the back hair have been added to it.
    objects.push_back({{"name", "Level"},
                       {"components",
                        {{{"type", "HairCuttingObj"},
                          {"AllWorkingHairs", pictures},
                          {"RBackHair", "RBackHair"},
                          {"LBackHair", "LBackHair"},
                          {"NextBtn", "Canvas/NextBtn"},
                          {"ScissorW", "Scissor"},
                          {"StraightW", "Straight"},
                          {"GrowerW", "Grower"}}}}});
    objects.push_back({{"name", "Input"}, {"components", {{{"type", "InputController"}}}}});
    objects.push_back(soundManager());
    if (o.coinBar) {
        json bar = coinBar();
        bar["components"][1]["MainPanel"] = "Canvas/Dim";
        bar["components"][1]["NeedCoin_Popup"] = "Canvas/NeedCoins";
        objects.push_back(bar);
    }
    (void)tools;
    return {{"objects", objects}};
}

// ---- spa ----------------------------------------------------------------------------------

json spaScene(const SpaOptions& o) {
    // The sizes and places here are what the spa tests count on: the tools' starting points, the
    // buttons' height of -380 and the layers' starting alphas.
    json objects = json::array({camera({0, 2.6f}, 4.8f), adtest::managerObject()});
    // All layers lie on the same spot and differ in order and alpha. Only Foam starts at alpha 1;
    // the others start at 0 and are raised by the treatments.
    auto layer = [](const std::string& name, float alpha, int order) {
        return json{{"name", name},
                    {"position", {kHairCentre.x, kHairCentre.y}},
                    {"components", {sprite(name, order, json::array({1, 1, 1, alpha}))}}};
    };
    objects.push_back(layer("LongBack", 0, 1));
    objects.push_back(layer("Foam", 1, 5));
    objects.push_back(layer("Wet", 0, 6));
    objects.push_back(layer("Water", 0, 7));
    objects.push_back(layer("Long", 0, 8));
    objects.push_back({{"name", "WinkedEye"}, {"active", false}});
    objects.push_back({{"name", "WinkedOneEye"}, {"active", false}});
    objects.push_back({{"name", "Bubbles"}});
    // The parent is inactive, so the template does not show in the scene itself. Its scale of 0.1
    // is the size a bubble grows from.
    objects.push_back({{"name", "Templates"},
                       {"active", false},
                       {"children",
                        {{{"name", "Bubble"},
                          {"scale", {0.1, 0.1, 1}},
                          {"components", {sprite("bubble", 30)}}}}}});
    // Starts hidden and is shown while the sponge is held. The box reaches 1.7 to each side of the
    // hair's centre. Without a template BubblePrefab is written as null, so the key is there but
    // refers to nothing.
    objects.push_back(
        {{"name", "HairCol"},
         {"active", false},
         {"position", {kHairCentre.x, kHairCentre.y}},
         {"components",
          {box({3.4f, 3.4f}),
           {{"type", "FoamHairWork"},
            {"BubblePrefab", o.bubbleTemplate ? json("Templates/Bubble") : json(nullptr)},
            {"BubblePlace", "Bubbles"},
            {"Sponge", "Sponge"},
            {"ShowerBtn", "Canvas/ShowerBtn"},
            {"SpongeBtn", "Canvas/SpongeBtn"},
            {"shampooSound", "Sounds/Shampoo"}}}}});
    // A scaledOut tool starts at scale 0 in its place, while the others wait at full size off to
    // the right. The particle effect must be the first child, because the drag looks for it there
    // when it starts.
    auto tool = [&](const std::string& name, Vec2 at, bool scaledOut, bool collider,
                    bool particles) {
        json comps = {sprite(name, 20)};
        if (collider) comps.push_back(box({1.0f, 1.0f}));
        json t = {{"name", name}, {"position", {at.x, at.y}}, {"components", comps}};
        if (scaledOut) t["scale"] = {0, 0, 1};
        if (particles)
            t["children"] = {
                {{"name", "Effect"}, {"components", {{{"type", "Particles"}, {"loop", true}}}}}};
        return t;
    };
    // The sponge grows where it stands and has no effect; the shower and the dryer share one
    // waiting place at x 4.2, and just the shower's collider is optional.
    objects.push_back(tool("Sponge", {-1.6f, 1.0f}, true, true, false));
    objects.push_back(tool("Shower", {4.2f, 1.2f}, false, o.showerCollider, true));
    objects.push_back(tool("Dryer", {4.2f, 1.2f}, false, true, true));
    objects.push_back(
        {{"name", "Sounds"},
         {"children",
          {{{"name", "Shampoo"}, {"components", {{{"type", "SoundSource"}, {"clip", "foam"}}}}},
           {{"name", "Shower"}, {"components", {{{"type", "SoundSource"}, {"clip", "shower"}}}}},
           {{"name", "Dryer"}, {"components", {{{"type", "SoundSource"}, {"clip", "dryer"}}}}},
           {{"name", "Kiss"}, {"components", {{{"type", "SoundSource"}, {"clip", "kiss"}}}}}}}});
    // The number i goes to ToolClick and has to match the button's place in All_Buttons, because a
    // click with no selected object uses that list to find the tool's own button.
    auto toolButton = [&](const std::string& name, int i, float x, bool interactable) {
        json b = uiButton(name, {x, -380}, {bind("Spa", "SpaObj", "ToolClick", i)}, interactable);
        b["components"].push_back(
            {{"type", "Animation"}, {"controller", "spa_button"}, {"playOnEnable", true}});
        return b;
    };
    // Only the sponge's tool button starts interactable; the other two are unlocked by the end of
    // the treatment before them.
    objects.push_back(
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
         {"children",
          {toolButton("SpongeBtn", 0, -150, true), toolButton("ShowerBtn", 1, 0, false),
           toolButton("DryerBtn", 2, 150, false), uiButton("NextBtn", {200, 300}, json::array()),
           uiObject("Dim", {0, 0}, false), uiObject("NeedCoins", {0, 0}, false)}}});
    // NextBtn is child 3 of the canvas that was just added. A button put in front of it, or an
    // object added in between, would make this shrink the wrong thing.
    objects[objects.size() - 1]["children"][3]["scale"] = {0, 0, 1};
    // The sponge's button is referred to twice, in All_Buttons and as ShampooBtn, and the hair
    // layers are bound here to the short object names made above.
    objects.push_back(
        {{"name", "Spa"},
         {"components",
          {{{"type", "SpaObj"},
            {"Sponge", "Sponge"},
            {"Shower", "Shower"},
            {"Dryer", "Dryer"},
            {"NextBtn", "Canvas/NextBtn"},
            {"All_Buttons", {"Canvas/SpongeBtn", "Canvas/ShowerBtn", "Canvas/DryerBtn"}},
            {"HairCol", "HairCol"},
            {"ShampooBtn", "Canvas/SpongeBtn"},
            {"ShowerBtn", "Canvas/ShowerBtn"},
            {"DryerBtn", "Canvas/DryerBtn"},
            {"BubblePlace", "Bubbles"},
            {"WinkedOneEye", "WinkedOneEye"},
            {"WinkedEye", "WinkedEye"},
            {"Wet_Hair", "Wet"},
            {"Foam_Hair", "Foam"},
            {"WaterLayer", "Water"},
            {"Long_Hair", "Long"},
            {"Long_HairBack", "LongBack"},
            {"DryerSound", "Sounds/Dryer"},
            {"ShowerSound", "Sounds/Shower"},
            {"KissSound", "Sounds/Kiss"}}}}});
    objects.push_back(soundManager());
    if (o.coinBar) {
        json bar = coinBar();
        bar["components"][1]["MainPanel"] = "Canvas/Dim";
        bar["components"][1]["NeedCoin_Popup"] = "Canvas/NeedCoins";
        objects.push_back(bar);
    }
    return {{"objects", objects}};
}

// ---- the fixture --------------------------------------------------------------------------

LevelsTest::LevelsTest() {
    // A notice with an empty clip name is a stop, so the log reads "Sounds/Shower shower" and then
    // "Sounds/Shower stop". The callback holds this fixture's address, which is why the destructor
    // has to take it out.
    engine::sound::setListener([this](const engine::sound::Notice& n) {
        soundLog_.push_back(n.source + " " + (n.clip.empty() ? std::string("stop") : n.clip));
    });
    engine::draw::setParticlesListener([this](const std::string& source, const char* mode) {
        particleLog_.push_back(source + " " + mode);
    });
    // The scenes refer to controllers by name, so they are registered before any scene is opened.
    // The clips have no tracks: the tests look at the Scaling parameter, not at movement.
    engine::anim::registerController(
        "spa_button", {{"default", "Idle"},
                       {"clips",
                        {{"Idle", {{"length", 1}, {"loop", true}, {"tracks", json::array()}}},
                         {"Pulse", {{"length", 1}, {"loop", true}, {"tracks", json::array()}}}}},
                       {"parameters", {{"Scaling", {{"true", "Pulse"}, {"false", "Idle"}}}}}});
    engine::anim::registerController(
        "work",
        {{"default", "Work"},
         {"clips", {{"Work", {{"length", 0.25}, {"loop", true}, {"tracks", json::array()}}}}}});
}

// Undoes what the constructor set globally, so that no later sound or particle calls into a
// fixture that is gone and the next test starts without these controllers.
LevelsTest::~LevelsTest() {
    engine::sound::setListener(nullptr);
    engine::draw::setParticlesListener(nullptr);
    engine::anim::clearRegistered();
}

// Call it once the scene's JSON is complete, since later changes to the JSON don't reach the
// loaded scene.
void LevelsTest::open(const std::string& name, const json& file) {
    // Clip lengths, so that "play unless playing" can be seen.
    auto& out = static_cast<engine::audio::Recorder&>(engine::audio::output());
    // The cast relies on the test build's output being a Recorder. Five seconds are longer than
    // the short holds in the tests, so a second play in the log means that the sound was really
    // started again.
    for (const char* clip : {"foam", "shower", "dryer", "kiss", "snip", "steam", "grow"})
        out.setClipSeconds(clip, 5);
    std::vector<std::pair<std::string, json>> build = {{name, file}};
    // The other scene names are filled with scenes that have no objects of their own, so a level
    // can change to them by name. The one under test is skipped to keep it from being listed
    // twice.
    for (const char* other : {"2.Selection", "3.HairSPA", "5.HairCutting", "6.1.HairBraidSelec",
                              "4.DressUp", "DiffFindGame", "CardMiniGame", "menu"})
        if (name != other) build.emplace_back(other, adtest::sceneWith({}));
    loadBuild(build);
    // The first frame lets the scene start, so tests begin with one frame already behind them.
    frames(1);
}

// Throws with the path instead of returning null, so a wrong path ends the test with a clear
// message and callers can use the result directly.
engine::GameObject& LevelsTest::at(const std::string& path) {
    auto* o = eng().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

// Converts through the scene's camera at z 0, so a camera has to be in the scene. The press does
// not run a frame; tests follow it with frames(1) to let the scene see it.
void LevelsTest::press(Vec2 world) {
    eng().system<engine::input::Input>().pointerDown(
        engine::worldToScreen(eng(), {world.x, world.y, 0}));
}
void LevelsTest::moveTo(Vec2 world) {
    eng().system<engine::input::Input>().pointerMove(
        engine::worldToScreen(eng(), {world.x, world.y, 0}));
}
// Lifts the pointer where it last was, so the release brings no movement of its own.
void LevelsTest::release() {
    auto& in = eng().system<engine::input::Input>();
    in.pointerUp(in.pointerScreen());
}

void LevelsTest::carry(Vec2 from, Vec2 to, int steps, bool letGo) {
    press(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        moveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        frames(1);
    }
    if (letGo) {
        release();
        frames(1);
    }
}

// Calls the button directly and not through the pointer, so nothing lying over the button can
// catch the click and its place on screen does not matter.
void LevelsTest::clickButton(const std::string& path) {
    auto* b = at(path).getComponent<engine::Button>();
    if (!b) throw std::runtime_error(path + " is not a button");
    b->click();
}

std::string LevelsTest::scene() const { return engine_->scenes().activeName(); }
// Read from the saved total and not from the bar's text, so it also works in scenes without a coin
// bar.
int LevelsTest::coins() const { return engine_->prefs().getInt(game::keys::TotalCoins); }

// An empty source returns the whole log. The space added to the name makes the match end at the
// full name, so "Sounds/Shower" would not pick up entries of a source called "Sounds/Shower2".
std::vector<std::string> LevelsTest::sounds(const std::string& source) const {
    std::vector<std::string> out;
    for (const auto& s : soundLog_)
        if (source.empty() || s.rfind(source + " ", 0) == 0) out.push_back(s);
    return out;
}

} // namespace levelstest
