/*
 * Matches what enters or leaves a trigger area against rules by tag, and runs the count, the
 * reactions and the counted() hook of those that match. Enter and leave rules sit in two lists
 * that go through the same apply(). No list of counted targets is kept: the target's own
 * component, switched off, is the mark.
 */
#include "game/stations/target_set.h"

#include "engine/draw/sprite.h"

namespace game::stations {

using engine::GameObject;

// The reference points into the vector, and a later on() may move the rules, so chain on it at
// once and do not keep it.
TargetSet::Rule& TargetSet::on(std::string tag) {
    enter_.emplace_back().tag_ = std::move(tag);
    return enter_.back();
}

TargetSet::Rule& TargetSet::onLeave(std::string tag) {
    leave_.emplace_back().tag_ = std::move(tag);
    return leave_.back();
}

void TargetSet::onTriggerEnter(engine::Collider& other) {
    apply(enter_, other.gameObject(), "OnTriggerEnter");
}

void TargetSet::onTriggerExit(engine::Collider& other) {
    apply(leave_, other.gameObject(), "OnTriggerExit");
}

engine::Component* TargetSet::countable(GameObject& target, const char* member) {
    engine::Component* collider = target.getComponent(*countedBy_);
    if (!collider) {
        engine().reportContentError(this, member,
                                    "target " + target.path() + " has no " + countedBy_->name);
        return nullptr;
    }
    // A second report of a target in the same frame finds it switched off by the first.
    return collider->enabled() ? collider : nullptr;
}

void TargetSet::apply(const std::vector<Rule>& rules, GameObject& target, const char* member) {
    // A reaction may destroy the target or this set; hold both by handle.
    const engine::Ref<GameObject> held = &target;
    const engine::Ref<TargetSet> self = this;
    for (const Rule& rule : rules) {
        // The rule lives in this set's own list, so the handles are tested before it is read.
        if (!held || !self) return;
        if (!target.compareTag(rule.tag_)) continue;
        if (rule.counts_) {
            engine::Component* collider = countable(target, member);
            // Skips the reactions and counted() of this rule as well; later rules for the same tag
            // are still tried.
            if (!collider) continue;
            // Count and switch-off come before the reactions, so a failing reaction cannot lose
            // the count, and counted() already sees the new total.
            ++progress.count;
            collider->setEnabled(false);
        }
        for (const Reaction& react : rule.reactions_) {
            if (!held || !self) return;
            engine().guarded(this, member, [&] { react(target); });
        }
        if (rule.counts_ && held && self) engine().guarded(this, member, [&] { counted(target); });
    }
}

namespace {
engine::Sprite& pictureOf(GameObject& target) {
    auto* sprite = target.getComponent<engine::Sprite>();
    if (!sprite) engine::contentError("target (" + target.path() + ") has no Sprite");
    return *sprite;
}
} // namespace

void TargetSet::showPicture(GameObject& target) { pictureOf(target).setEnabled(true); }
void TargetSet::hidePicture(GameObject& target) { pictureOf(target).setEnabled(false); }

// A station reflects the count under its own names.
SALON_REFLECT(TargetSet, r) {}

} // namespace game::stations
