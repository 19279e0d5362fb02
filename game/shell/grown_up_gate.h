// The grown-up gate: every way out of the game (the browser, the store, a share sheet) and the
// consent first asks a sum a young child cannot read, written in words and in digits, with
// three answers. A right answer runs the way out; a wrong one, the close button or a tap
// beside the question closes it with nothing opened.
//
// In content the gate sits on the button: its onClick asks (GrownUpGate.Ask) and the
// bindings it had move to OnPassed, unchanged. Ways out wired in code go through guard().
// One question panel per scene (prefab "shell_grown_up_gate") serves every gate in it; while
// one question is open, another Ask is ignored. Each question is drawn from the engine's
// random source, so a seeded run asks the same questions.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace game {

class GrownUpGate : public engine::Component {
    SALON_COMPONENT(GrownUpGate)
public:
    engine::Ref<engine::GameObject> Panel; // unset: the scene's root "GrownUpGate"
    engine::Event OnPassed;                // the way out, run only after a right answer

    void Ask(); // the gated button's binding: OnPassed after a right answer
    void askThen(std::function<void()> passed);
    // `action` as a click listener of `button`: through the gate on the button's object
    // when it has one, else as it is.
    static std::function<void()> guard(engine::Button& button, std::function<void()> action);

    bool asking() const { return asking_; }
    int sum() const { return sum_; } // the right answer of the open question

    // "seven plus five" and "7 + 5 = ?": the question's two lines for a + b.
    static std::string questionText(int a, int b);

private:
    void answered(bool right);
    engine::Button* panelButton(const char* path);

    std::function<void()> then_;
    bool asking_ = false;
    int sum_ = 0;
};

} // namespace game
