/*
 * Runs the level map and the paged viewer. A level press passes through BtnClick, which checks the
 * level, latches the walk and starts LevelGo; that coroutine turns Btn_Clicked into a trail
 * length, lights the footprints one by one and loads the level's scene. CloudMover loops beside it
 * and starts a new round of drifts after each pause, with drifts_ holding those still moving. The
 * viewer keeps its page in count, which the arrows move between 0 and kLastPage, and showPage
 * applies it to the pages.
 */
#include "game/selection/selection_obj.h"

#include <cmath>

#include "engine/core/scenes.h"
#include "game/shell/ads_call.h"
#include "game/shell/sound_managers.h"
#include "platform/platform.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
namespace tw = engine::tween;

namespace {
// Order ties a button to its scene: level n opens entry n - 1, so level 2 loads "5.HairCutting".
const char* const kLevels[] = {"3.HairSPA", "5.HairCutting", "6.1.HairBraidSelec", "4.DressUp"};
} // namespace

// The null result doubles as the range check: BtnClick refuses such a level and LevelGo loads
// nothing for it.
const char* SelectionObj::sceneOf(int level) {
    return level >= 1 && level <= 4 ? kLevels[level - 1] : nullptr;
}

// ---- map start ----------------------------------------------------------------------------

void SelectionObj::start() {
    platform::device().setMultiTouch(false);
    // Replaces the field's starting value of 5. LevelGo sets no trail for level 1, so this zero is
    // what makes that level walk no footprints.
    step = 0;
    const struct {
        const Ref<GameObject>& decoration;
        const char* field;
    } decorations[] = {{Cloud1, "Cloud1"}, {Cloud2, "Cloud2"}, {Mini1, "Mini1"}, {Mini2, "Mini2"}};
    for (const auto& d : decorations)
        if (!d.decoration)
            engine().reportContentError(this, d.field, "not set: that decoration does not drift");
    // Empty slots do not count, so a list of 11 entries with one unset gives 10 and is reported.
    // The map still runs, as LevelGo skips gaps.
    size_t footprints = 0;
    for (const auto& f : FootSteps)
        footprints += f ? 1 : 0;
    const int longest = kTrails[2];
    if (footprints < static_cast<size_t>(longest))
        engine().reportContentError(
            this, "FootSteps",
            std::to_string(footprints) + " footprints of the " + std::to_string(longest) +
                " the longest trail needs: the trails show those there are");
    startCoroutine(CloudMover(), "CloudMover");
    restoreCoinLocks();
}

// ---- drifting decorations -----------------------------------------------------------------

void SelectionObj::drift(GameObject& decoration) {
    // The target is a position in the parent's space, not an offset from where the decoration
    // stands now.
    const Vec3 target{engine::random().range(-kCloudRange.x, kCloudRange.x),
                      engine::random().range(-kCloudRange.y, kCloudRange.y), 0};
    const Vec3 from = decoration.transform().localPosition();
    // Speed is constant, so time follows distance: from (0, 0, 0) to (150, 200, 0) is 250 units,
    // which takes 250 / 25 = 10 s. That outlasts the 4 s pause, so rounds can overlap.
    const float seconds = (target - from).length() / kCloudSpeed;
    drifts_.push_back({&decoration, from, target, seconds, engine().time().time,
                       tw::localMove(decoration, target, seconds)});
}

engine::Task SelectionObj::CloudMover() {
    for (;;) {
        // Drifts under way keep going: each new one starts over them.
        std::erase_if(drifts_, [](const Drift& d) { return !d.move.isPlaying(); });
        for (const auto& decoration : {Cloud1, Cloud2, Mini1, Mini2})
            if (decoration) drift(*decoration);
        co_await engine::wait(kCloudPause);
    }
}

// ---- choosing a level ---------------------------------------------------------------------

void SelectionObj::BtnClick(int i) {
    // Only the first valid choice counts. A refused level returns before the flag is set, so the
    // buttons keep working after it.
    if (walking_) return; // the walk to the first choice goes on
    if (!sceneOf(i)) {
        engine().reportContentError(this, "BtnClick",
                                    "level " + std::to_string(i) +
                                        " is not one of 1 to 4: nothing opens");
        return;
    }
    if (PanelCol) PanelCol->setActive(true);
    Btn_Clicked = i;
    // Set before the coroutine starts, so a second press cannot change Btn_Clicked while LevelGo
    // is still to read it. Nothing here clears it, since the walk ends in a scene load.
    walking_ = true;
    startCoroutine(LevelGo(), "LevelGo");
}

// The whole walk takes about 0.01 + 0.1 * step + 0.5 s: 1.61 s for the 11 footprints of level 4,
// and 0.51 s for level 1.
engine::Task SelectionObj::LevelGo() {
    playRandomClick(*this, "LevelGo");
    // Trails begin at level 2, hence the offset: level 3 reads kTrails[1], which is 5 footprints.
    if (Btn_Clicked >= 2 && Btn_Clicked <= 4) step = kTrails[Btn_Clicked - 2];
    co_await engine::wait(0.01f);
    for (int k = 0; k < step; ++k) {
        // The wait comes before the check, so a missing footprint leaves a gap in the trail but
        // keeps its pace.
        co_await engine::wait(0.1f);
        if (k >= static_cast<int>(FootSteps.size()) || !FootSteps[static_cast<size_t>(k)])
            continue; // a short trail: the footprints there are
        GameObject& footprint = *FootSteps[static_cast<size_t>(k)];
        footprint.setActive(true);
        tw::scale(footprint, {0.68f, 0.68f, 0}, 0.15f);
    }
    co_await engine::wait(0.5f);
    if (const char* scene = sceneOf(Btn_Clicked)) engine().scenes().load(scene);
}

// The two mini-games load at once, with no walk and no look at walking_.
void SelectionObj::DiffFind() { engine().scenes().load("DiffFindGame"); }
void SelectionObj::Matching() { engine().scenes().load("CardMiniGame"); }

SALON_REFLECT(SelectionObj, r) {
    r.field("FootSteps", &SelectionObj::FootSteps);
    r.field("step", &SelectionObj::step);
    r.field("Btn_Clicked", &SelectionObj::Btn_Clicked);
    r.field("PanelCol", &SelectionObj::PanelCol);
    r.field("Cloud1", &SelectionObj::Cloud1);
    r.field("Cloud2", &SelectionObj::Cloud2);
    r.field("Mini1", &SelectionObj::Mini1);
    r.field("Mini2", &SelectionObj::Mini2);
    r.field("x", &SelectionObj::x);
    r.field("y", &SelectionObj::y);
    reflectCoinLock(r);
    r.method("BtnClick", &SelectionObj::BtnClick);
    r.method("DiffFind", &SelectionObj::DiffFind);
    r.method("Matching", &SelectionObj::Matching);
}

// ---- page viewer --------------------------------------------------------------------------

void ScrollerItemMove::start() {
    // Only a report: showPage stays within the list, so with three pages the fourth position turns
    // them all off.
    if (items.size() < kLastPage + 1)
        engine().reportContentError(this, "items",
                                    std::to_string(items.size()) +
                                        " pages of the 4 the viewer turns through: the missing "
                                        "ones show nothing");
    startCoroutine(ShowAdLoading(), "ShowAdLoading");
}

// The cover comes off before the request, so it does not lie over the ad. The request goes out
// after 2 s even when no cover is set.
engine::Task ScrollerItemMove::ShowAdLoading() {
    if (AdLoading) AdLoading->setActive(true);
    co_await engine::wait(2);
    if (AdLoading) AdLoading->setActive(false);
    callAds(*this, "ShowAdLoading", [](AdsManager& ads) { ads.ShowInterstitial({"ScrlerStrt"}); });
}

void ScrollerItemMove::NextClicked() {
    if (count >= kLastPage) return;
    ++count;
    // Any step forward leaves page 0 behind, so the back arrow is turned on each time. Going from
    // page 2 to 3 also hides the forward arrow.
    if (prev) prev->setActive(true);
    if (count == kLastPage && next) next->setActive(false);
    showPage();
}

void ScrollerItemMove::PrevClicked() {
    if (count <= 0) return;
    --count;
    if (next) next->setActive(true);
    if (count == 0 && prev) prev->setActive(false);
    showPage();
}

// Runs only after an arrow press; until then the pages keep the active states the scene gave them.
void ScrollerItemMove::showPage() {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) items[i]->setActive(static_cast<int>(i) == count);
}

SALON_REFLECT(ScrollerItemMove, r) {
    r.field("items", &ScrollerItemMove::items);
    r.field("count", &ScrollerItemMove::count);
    r.field("next", &ScrollerItemMove::next);
    r.field("prev", &ScrollerItemMove::prev);
    r.field("AdLoading", &ScrollerItemMove::AdLoading);
    r.method("NextClicked", &ScrollerItemMove::NextClicked);
    r.method("PrevClicked", &ScrollerItemMove::PrevClicked);
}

} // namespace game
