// A target set: the trigger area of a tool that reacts to the targets it passes over. Targets
// are told apart by tag. A counting tag needs the target's collider (a CircleCollider unless
// the set names another component, such as a guide point's SpriteMask) to be on: the count
// switches it off, so each target counts once while it is on, and two reports of one target
// in a frame count it once. A
// touching tag reacts every time and leaves the collider alone. Rules are tested in the order
// they were declared, each on its own; every reaction of a rule is a separate step, so a
// missing picture on one target is logged and the count and the other reactions still happen.
//
//   class Sponge final : public stations::TargetSet {
//   public:
//       Sponge() {
//           on("shampoDrop").then(hidePicture);                  // wiped, no count
//           on("ShampoBubble").counts().then(showPicture).then([this](auto&) { sound(); });
//           onLeave("ShampoBubble").then([this](auto&) { stopSound(); });
//       }
//   protected:
//       void counted(engine::GameObject&) override { bar().advance(); } // after every count
//   };
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/stations/progress.h"

namespace game::stations {

class TargetSet : public engine::Component {
    SALON_COMPONENT(TargetSet)
public:
    using Reaction = std::function<void(engine::GameObject& target)>;

    Progress progress; // this set's count, and what the running stage needs of it

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    // Reactions that content or a test can reuse: the target's Sprite shown or hidden.
    static void showPicture(engine::GameObject& target);
    static void hidePicture(engine::GameObject& target);

protected:
    class Rule {
    public:
        // The target counts (collider on, then switched off) before the reactions run.
        Rule& counts() {
            counts_ = true;
            return *this;
        }
        Rule& then(Reaction reaction) {
            reactions_.push_back(std::move(reaction));
            return *this;
        }

    private:
        friend class TargetSet;
        std::string tag_;
        bool counts_ = false;
        std::vector<Reaction> reactions_;
    };

    // Declared in the constructor of the derived set, in the order they are tested.
    Rule& on(std::string tag);
    Rule& onLeave(std::string tag);
    // Which component, switched on, makes a target countable (a collider type by default).
    void countsBy(const engine::TypeInfo& type) { countedBy_ = &type; }

    // Runs after every count, after the rule's reactions (the station's bar moves here).
    virtual void counted(engine::GameObject& /*target*/) {}

private:
    void apply(const std::vector<Rule>& rules, engine::GameObject& target, const char* member);
    engine::Component* countable(engine::GameObject& target, const char* member);
    std::vector<Rule> enter_, leave_;
    const engine::TypeInfo* countedBy_ = &engine::CircleCollider::staticType();
};

} // namespace game::stations
