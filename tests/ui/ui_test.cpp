// The UI: canvas scaling and rect layout, the pointer on buttons over the world, the selected
// object and broken click bindings.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "ui/support/fixture.h"

using namespace uitest;
using engine::Vec2;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// A canvas of 1080 x 1920 units on the 540 x 960 screen: half a pixel per unit.
json canvas(json children, json reference = {1080, 1920}, float match = 0) {
    // A match of 0 scales by width: 540 pixels over 1080 units gives 0.5. A match of 1 scales by
    // height, so a reference height of 480 units on 960 pixels gives 2.
    return {
        {"name", "Canvas"},
        {"components",
         {{{"type", "Canvas"}, {"referenceResolution", reference}, {"matchWidthOrHeight", match}}}},
        {"children", std::move(children)}};
}

// Builds one object whose first component is a UiRect made from the given fields, followed by the
// extra components in their order. The fields are taken by value, so adding the type does not
// change the caller's JSON.
json rect(const std::string& name, json fields, json extra = json::array(),
          json children = json::array()) {
    fields["type"] = "UiRect";
    // json::array makes the one-element list explicit, so the loop below can append to it whatever
    // the fields hold.
    json comps = json::array({fields});
    for (auto& e : extra)
        comps.push_back(e);
    return {{"name", name}, {"components", comps}, {"children", std::move(children)}};
}

// Compares in screen pixels, with y growing downwards. Corner 0 is the top left and corner 2 the
// bottom right, which is enough for an unrotated rect.
void expectRect(const engine::GameObject& o, Vec2 topLeft, Vec2 bottomRight) {
    auto c = engine::ui::screenCorners(o);
    // A failed ASSERT leaves only this helper, before the empty optional is read; the calling test
    // goes on.
    ASSERT_TRUE(c.has_value()) << o.path();
    EXPECT_NEAR((*c)[0].x, topLeft.x, 1e-3f) << "left";
    EXPECT_NEAR((*c)[0].y, topLeft.y, 1e-3f) << "top";
    EXPECT_NEAR((*c)[2].x, bottomRight.x, 1e-3f) << "right";
    EXPECT_NEAR((*c)[2].y, bottomRight.y, 1e-3f) << "bottom";
}

// ---- layout ---------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    json scene;       // the canvas
    const char* path; // the object measured
    Vec2 topLeft, bottomRight;
};

TEST_F(UiTest, RectsLayOutThroughAnchorsPivotsParentsAndScale) {
    // Sizes and positions are in canvas units with y upwards, while the expected corners are
    // pixels with y downwards. For "centred", 200 x 100 units become 100 x 50 px around the screen
    // centre (270, 480), giving 220..320 and 455..505. For "stretched with margins", the anchors
    // span the canvas and the size of -40 is added to that span: 1080 - 40 = 1040 units, or 520
    // px, leaving 10 px on each side.
    const LayoutCase cases[] = {
        {"centred",
         canvas({rect("A", {{"size", {200, 100}}})}),
         "Canvas/A",
         {220, 455},
         {320, 505}},
        {"top-left corner",
         canvas({rect("A", {{"anchorMin", {0, 1}},
                            {"anchorMax", {0, 1}},
                            {"pivot", {0, 1}},
                            {"anchoredPosition", {20, -40}},
                            {"size", {100, 100}}})}),
         "Canvas/A",
         {10, 20},
         {60, 70}},
        {"stretched with margins",
         canvas({rect("A", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {-40, -40}}})}),
         "Canvas/A",
         {10, 10},
         {530, 950}},
        {"child at its parent's bottom right",
         canvas(
             {rect("Panel", {{"size", {400, 400}}, {"anchoredPosition", {100, 0}}}, json::array(),
                   {rect("B", {{"anchorMin", {1, 0}},
                               {"anchorMax", {1, 0}},
                               {"pivot", {1, 0}},
                               {"size", {100, 50}}})})}),
         "Canvas/Panel/B",
         {370, 555},
         {420, 580}},
        {"scaled by its transform",
         canvas({{{"name", "A"},
                  {"scale", 2},
                  {"components", {{{"type", "UiRect"}, {"size", {200, 100}}}}}}}),
         "Canvas/A",
         {170, 430},
         {370, 530}},
        {"canvas matching the height",
         canvas({rect("A", {{"size", {100, 100}}})}, {540, 480}, 1),
         "Canvas/A",
         {170, 380},
         {370, 580}},
        {"placed by position when no anchored position is given",
         canvas({{{"name", "A"},
                  {"position", {100, 200}},
                  {"components", {{{"type", "UiRect"}, {"size", {100, 100}}}}}}}),
         "Canvas/A",
         {295, 355},
         {345, 405}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(json::array({c.scene}));
        // One frame runs before measuring, so the corners are read from a scene that has been
        // stepped.
        engine_->step(1.0f / 60);
        expectRect(find(c.path), c.topLeft, c.bottomRight);
    }
}

TEST_F(UiTest, AnchoredPositionAndTransformMoveTogether) {
    load(json::array({canvas({rect("A", {{"anchorMin", {0, 0}},
                                         {"anchorMax", {0, 0}},
                                         {"anchoredPosition", {100, 100}},
                                         {"size", {100, 100}}})})}));
    // The first frame turns the anchored position into the transform's: the bottom left corner is
    // (-540, -960) from the centre, and adding (100, 100) gives (-440, -860).
    engine_->step(1.0f / 60);
    auto& a = get<engine::UiRect>("Canvas/A");
    auto& t = find("Canvas/A").transform();
    // Anchored to the bottom left: 540 x 960 units from the canvas centre.
    EXPECT_EQ(t.localPosition(), (engine::Vec3{-440, -860, 0}));

    // A tween moving the transform moves the anchored position by the same amount.
    t.setLocalPosition({-400, -860, 0});
    // The transform moved 40 units to the right, from -440 to -400, so the anchored x goes from
    // 100 to 140.
    EXPECT_EQ(a.anchoredPosition(), (Vec2{140, 100}));

    // Setting the anchored position moves the transform at once.
    a.setAnchoredPosition({0, 50});
    // Again from the corner: -540 + 0 and -960 + 50.
    EXPECT_EQ(t.localPosition(), (engine::Vec3{-540, -910, 0}));

    // A wider screen keeps the anchored position: the rect stays at the bottom left.
    engine_->setScreenSize(1080, 960);
    engine_->step(1.0f / 60);
    EXPECT_EQ(a.anchoredPosition(), (Vec2{0, 50}));
    expectRect(find("Canvas/A"), {-50, 860}, {50, 960});
}

// ---- the pointer ------------------------------------------------------------------------

// A world collider under the whole screen, and a button in the middle of a canvas.
json pointerScene(bool interactable) {
    // The label covers x 220..320 and y 455..505 on screen, so a press near the button's centre
    // also lies on its text. The hint lies left of the button, at x 95..145 and y 455..505, and
    // has its raycastTarget off.
    json button = rect(
        "Btn", {{"size", {400, 200}}},
        {{{"type", "Image"}},
         {{"type", "Button"},
          {"interactable", interactable},
          {"onClick", {{{"target", "Target"}, {"component", "UiProbe"}, {"method", "Poke"}}}}}},
        {rect("Label", {{"size", {200, 100}}},
              {{{"type", "Text"}, {"text", "Play"}, {"raycastTarget", true}}}),
         rect("Hint", {{"size", {100, 100}}, {"anchoredPosition", {-300, 0}}},
              {{{"type", "Image"}, {"raycastTarget", false}}})});
    return json::array(
        {{{"name", "World"},
          {"components",
           {{{"type", "BoxCollider"}, {"size", {20, 20}}},
            {{"type", "UiProbe"}, {"label", "world"}}}}},
         {{"name", "Target"}, {"components", {{{"type", "UiProbe"}, {"label", "btn"}}}}},
         canvas({button})});
}

struct PressCase {
    const char* name;
    bool interactable;
    // Screen pixels, with y downwards. The two points differ where a case moves the pointer before
    // releasing it.
    Vec2 down, up;
    Lines journal;        // what the button and the world heard
    const char* selected; // the selected object's name afterwards, or null
    // Checked after the press and before the release. For a press on the label this is the button,
    // not the label.
    const char* hit;      // what the press landed on, or null
};

TEST_F(UiTest, UiTakesThePointerBeforeTheWorld) {
    // The button spans x 170..370 and y 430..530 on screen.
    const PressCase cases[] = {
        {"click on the button", true, {270, 480}, {270, 480}, {"btn:Poke"}, "Btn", "Btn"},
        {"click on its label goes to the button",
         true,
         {270, 470},
         {275, 475},
         {"btn:Poke"},
         "Btn",
         "Btn"},
        {"not interactable: no click, and the world hears nothing",
         false,
         {270, 480},
         {270, 480},
         {},
         nullptr,
         "Btn"},
        {"released off the button: no click, the world still hears nothing",
         true,
         {270, 480},
         {270, 800},
         {},
         "Btn",
         "Btn"},
        {"pressed beside the button: the world",
         true,
         {270, 800},
         {270, 800},
         {"world:down", "world:up", "world:click"},
         nullptr,
         "World"},
        {"an image that lets the pointer through",
         true,
         {120, 480},
         {120, 480},
         {"world:down", "world:up", "world:click"},
         nullptr,
         "World"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(pointerScene(c.interactable));
        // The journal is static and outlives a scene load, so the lines of the previous case have
        // to go.
        UiProbe::journal.clear();
        // Lets the new scene run a frame before the pointer touches it.
        engine_->step(1.0f / 60);
        auto& in = engine_->system<engine::input::Input>();
        in.pointerDown(c.down);
        // The press and the release each get a frame of their own, and the press target is read
        // between them.
        engine_->step(1.0f / 60);
        auto* hit = in.lastPressTarget();
        // A std::string cannot be built from a null pointer, so on both sides a missing object is
        // compared as the word "null".
        EXPECT_EQ(hit ? hit->name() : std::string("null"), c.hit ? c.hit : "null");
        in.pointerUp(c.up);
        engine_->step(1.0f / 60);
        EXPECT_EQ(UiProbe::journal, c.journal);
        auto* selected = engine::ui::selectedObject();
        EXPECT_EQ(selected ? selected->name() : std::string("null"),
                  c.selected ? c.selected : "null");
    }
}

TEST_F(UiTest, PressedButtonShowsItsTintWhileHeld) {
    load(pointerScene(true));
    engine_->step(1.0f / 60);
    auto& button = get<engine::Button>("Canvas/Btn");
    auto& layer = engine::ui::pointerLayer(*engine_);
    EXPECT_EQ(button.tint(), button.normalColor);
    // The layer is driven directly here, without Input and without stepping, so the tint has to
    // change within the call itself.
    EXPECT_EQ(layer.pointerDown({270, 480}), &find("Canvas/Btn"));
    EXPECT_EQ(button.tint(), button.pressedColor);
    layer.pointerUp({270, 480});
    EXPECT_EQ(button.tint(), button.normalColor);
    // Only the field is written, with no press or frame after it, and the tint already has to
    // answer with the disabled colour.
    button.interactable = false;
    EXPECT_EQ(button.tint(), button.disabledColor);
    EXPECT_TRUE(layer.covers({270, 480})) << "a non-interactable button still blocks";
    EXPECT_FALSE(layer.covers({270, 800}));
}

// The code a click runs can read the button that was pressed.
class SelectedReader : public engine::Component {
    SALON_COMPONENT(SelectedReader)
public:
    // Static, so the test can read what was seen without holding the component that the scene
    // loader creates. It also outlasts a test, which is why it is cleared before use.
    static Lines seen;
    void Read() {
        auto* s = engine::ui::selectedObject();
        seen.push_back(s ? s->name() : "null");
    }
};
Lines SelectedReader::seen;
// The button finds Read by this registered name when it runs the binding from the scene's JSON.
SALON_REFLECT(SelectedReader, r) { r.method("Read", &SelectedReader::Read); }

TEST_F(UiTest, TheSelectedObjectIsTheLastClickedButton) {
    // Makes a button 100 px square whose centre is half of x away from the middle of the screen:
    // -300 puts it at 120 px and 300 at 420 px. The binding names no component, so the method name
    // alone has to find the reader.
    auto button = [](const char* name, float x) {
        return rect(
            name, {{"size", {200, 200}}, {"anchoredPosition", {x, 0}}},
            {{{"type", "Image"}},
             {{"type", "Button"}, {"onClick", {{{"target", "Reader"}, {"method", "Read"}}}}}});
    };
    load(json::array({{{"name", "Reader"}, {"components", {{{"type", "SelectedReader"}}}}},
                      canvas({button("0", -300), button("1", 300)})}));
    SelectedReader::seen.clear();
    engine_->step(1.0f / 60);
    EXPECT_EQ(engine::ui::selectedObject(), nullptr);
    auto& layer = engine::ui::pointerLayer(*engine_);
    auto press = [&](Vec2 p) {
        layer.pointerDown(p);
        layer.pointerUp(p);
    };
    press({120, 480}); // button "0"
    press({420, 480}); // button "1"
    // Each click already saw its own button as the selected one, so the selection is made before
    // the bindings run.
    EXPECT_EQ(SelectedReader::seen, (Lines{"0", "1"}));
    EXPECT_EQ(engine::ui::selectedObject(), &find("Canvas/1"));

    // Gone with its object.
    engine_->destroy(find("Canvas/1"));
    // The selection is checked after a frame has passed since the destroy call.
    engine_->step(1.0f / 60);
    EXPECT_EQ(engine::ui::selectedObject(), nullptr);
}

TEST_F(UiTest, ABrokenBindingIsReportedOnceAndTheOthersStillRun) {
    json button = rect("Btn", {{"size", {400, 200}}},
                       {{{"type", "Image"}},
                        {{"type", "Button"},
                         {"onClick",
                          {{{"target", "Target"},
                            {"component", "UiProbe"},
                            {"method", "PokeWith"},
                            {"arg", 3}}}}}});
    load(json::array({{{"name", "Target"}, {"components", {{{"type", "UiProbe"}, {"label", "t"}}}}},
                      {{"name", "Gone"}, {"components", {{{"type", "UiProbe"}, {"label", "g"}}}}},
                      canvas({button})}));
    // Wired in code, as runtime bindings are: one names a method the target lacks, one a
    // target that will be destroyed.
    auto& btn = get<engine::Button>("Canvas/Btn");
    // Both bindings are added before the first step, because that is when the button starts and
    // checks them. Gone still exists at that point and an empty component name is accepted, so
    // only Nope is reported.
    btn.onClick.add(find("Target"), "UiProbe", "Nope");
    btn.onClick.add(find("Gone"), "", "Poke");
    engine_->step(1.0f / 60);
    Lines errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u) << "checked when the button starts";
    EXPECT_NE(errors[0].find("object Canvas/Btn, component Button"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("method Nope"), std::string::npos) << errors[0];

    engine_->destroy(find("Gone"));
    // Gives the destruction a frame before the button is clicked.
    engine_->step(1.0f / 60);
    // Each click still runs the binding that works, passing its argument 3, and so writes
    // "t:Poke3" despite the two broken ones beside it.
    EXPECT_TRUE(btn.click());
    EXPECT_TRUE(btn.click());
    EXPECT_EQ(UiProbe::journal, (Lines{"t:Poke3", "t:Poke3"}));
    // The list holds all errors since SetUp, so two in total means that two clicks added one line
    // for the gone target and none for Nope.
    errors = contentErrors();
    ASSERT_EQ(errors.size(), 2u) << "the gone target once more, once";
    EXPECT_NE(errors[1].find("object Canvas/Btn, component Button"), std::string::npos)
        << errors[1];
    EXPECT_NE(errors[1].find("target is not set or gone"), std::string::npos) << errors[1];
}

TEST_F(UiTest, AMaskClipsThePointerToItsRect) {
    // A 200 x 200 unit mask in the middle; the button inside it is twice as wide.
    json button =
        rect("Btn", {{"size", {400, 100}}},
             {{{"type", "Image"}},
              {{"type", "Button"}, {"onClick", {{{"target", "Target"}, {"method", "Poke"}}}}}});
    load(json::array(
        {{{"name", "Target"}, {"components", {{{"type", "UiProbe"}, {"label", "t"}}}}},
         canvas({rect("Mask", {{"size", {200, 200}}}, {{{"type", "UiMask"}}}, {button})})}));
    engine_->step(1.0f / 60);
    // On screen the mask covers x 220..320 and the button x 170..370. The centre lies in both,
    // while x = 360 lies in the button alone.
    EXPECT_EQ(engine::ui::raycast(*engine_, {270, 480}).receiver, &find("Canvas/Mask/Btn"));
    EXPECT_EQ(engine::ui::raycast(*engine_, {360, 480}).receiver, nullptr)
        << "inside the button, outside the mask";
}

} // namespace
