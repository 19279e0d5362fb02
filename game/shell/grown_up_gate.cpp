/*
 * Stands between a button and the action it leads to, and lets the action run only after a right
 * sum. Ask and the listener made by guard both end in askThen, which fills the panel, rewires its
 * buttons and only then stores the action and shows the panel. Every button reports to answered,
 * which closes the panel and runs or drops the action. The panel may be shared by several gates,
 * so its active state tells that a question is open.
 */
#include "game/shell/grown_up_gate.h"

#include <algorithm>
#include <utility>

#include "platform/events.h"

namespace game {

namespace {

constexpr const char* kWords[] = {"zero", "one", "two",   "three", "four",
                                  "five", "six", "seven", "eight", "nine"};
constexpr const char* kAnswers[] = {"Box/Answer0", "Box/Answer1", "Box/Answer2"};
constexpr const char* kScenePanel = "GrownUpGate";
constexpr const char* kClosers[] = {"Box/CloseBtn", "Backdrop"};

void report(GrownUpGate& gate, const char* result) {
    platform::events::emit("grown_up_gate",
                           {{"result", result}, {"gate", gate.gameObject().path()}});
}

} // namespace

std::string GrownUpGate::questionText(int a, int b) {
    return std::string("Grown-ups only: what is ") + kWords[a] + " plus " + kWords[b] + "?\n" +
           std::to_string(a) + " + " + std::to_string(b) + " = ?";
}

engine::Button* GrownUpGate::panelButton(const char* path) {
    engine::GameObject* o = Panel->findChild(path);
    auto* button = o ? o->getComponent<engine::Button>() : nullptr;
    // The null return makes askThen stop before the panel is shown, so a panel that lacks a button
    // never opens half wired.
    if (!button)
        engine().reportContentError(this, "Panel", std::string("has no button at ") + path);
    return button;
}

void GrownUpGate::Ask() {
    askThen([self = engine::Ref<GrownUpGate>(this)] {
        if (self) self->OnPassed.invoke();
    });
}

void GrownUpGate::askThen(std::function<void()> passed) {
    if (!Panel) Panel = engine().find(kScenePanel);
    if (!Panel) {
        engine().reportContentError(this, "Panel",
                                    std::string("not set and the scene has no ") + kScenePanel +
                                        ": the way out stays closed");
        return;
    }
    if (Panel->activeSelf()) return; // a question is already open
    engine::GameObject* questionObj = Panel->findChild("Box/Question");
    auto* question = questionObj ? questionObj->getComponent<engine::Text>() : nullptr;
    if (!question) {
        engine().reportContentError(this, "Panel", "has no Text at Box/Question");
        return;
    }
    // Sums of two digits from 3 to 9 (6 to 18), the wrong answers one to three away.
    auto& random = engine().random();
    const int a = random.range(3, 10), b = random.range(3, 10);
    sum_ = a + b;
    // One wrong answer lies above the sum and one below, so the three always differ. For 3 + 4
    // they could be 7, 9 and 6; the smallest sum, 6, gives at least 3, so no answer is negative.
    std::array<int, 3> choices = {sum_, sum_ + random.range(1, 4), sum_ - random.range(1, 4)};
    for (int i = 2; i > 0; --i)
        std::swap(choices[static_cast<size_t>(i)],
                  choices[static_cast<size_t>(random.range(0, i + 1))]);
    question->text = questionText(a, b);

    engine::Ref<GrownUpGate> self(this);
    for (size_t i = 0; i < 3; ++i) {
        engine::Button* button = panelButton(kAnswers[i]);
        if (!button) return;
        if (auto* label = button->gameObject().findChild("Label"))
            if (auto* text = label->getComponent<engine::Text>())
                text->text = std::to_string(choices[i]);
        // The panel keeps its listeners between questions. Without this, a button would also
        // answer for an earlier question, perhaps for another gate.
        button->removeAllListeners();
        button->addListener([self, right = choices[i] == sum_] {
            if (self) self->answered(right);
        });
    }
    for (const char* path : kClosers) {
        engine::Button* button = panelButton(path);
        if (!button) return;
        button->removeAllListeners();
        button->addListener([self] {
            if (self) self->answered(false);
        });
    }
    then_ = std::move(passed);
    asking_ = true;
    Panel->setActive(true);
    report(*this, "asked");
}

void GrownUpGate::answered(bool right) {
    // Only the first press counts; later ones find the question closed.
    if (!asking_) return;
    asking_ = false;
    if (Panel) Panel->setActive(false);
    report(*this, right ? "passed" : "failed");
    // Emptied before the call, so the action can ask a new question, and a wrong answer leaves
    // nothing behind to run.
    auto then = std::exchange(then_, nullptr);
    if (right && then) then();
}

// The gate is looked up once, when the listener is made, not at each click. The listener keeps its
// own action and hands askThen a copy, so the button works again after a failed answer.
std::function<void()> GrownUpGate::guard(engine::Button& button, std::function<void()> action) {
    auto* gate = button.gameObject().getComponent<GrownUpGate>();
    if (!gate) return action;
    return [gate = engine::Ref<GrownUpGate>(gate), action = std::move(action)] {
        if (gate) gate->askThen(action);
    };
}

SALON_REFLECT(GrownUpGate, r) {
    r.field("Panel", &GrownUpGate::Panel);
    r.field("OnPassed", &GrownUpGate::OnPassed);
    r.property<bool>(
        "asking", [](const GrownUpGate* g) { return g->asking(); },
        [](GrownUpGate*, bool) { engine::contentError("asking is the gate's own"); });
    r.method("Ask", &GrownUpGate::Ask);
}

} // namespace game
