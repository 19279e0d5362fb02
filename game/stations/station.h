// The drag-and-apply kit: every station where a tool is dragged over targets, counting
// contacts towards a stage's goal and then handing over to the next tool, is built on it
// (washing, the studio's brush and scissors, the hair cutting and spa levels, the braid
// decorations).
//
// The parts:
// - DragTool (drag_tool.h): grab offset, drawing order noted at the grab, follow the pointer,
//   the way home as one tween that a grab ends (bounceHome to a world point, or jumpHome to
//   the position and order noted at start), leave(); the stage: beginStage(targets, needed),
//   completeStage() on arrival (only after the stage began, only once, only at the count),
//   stageEnd() opens when it ended.
// - TargetSet (target_set.h): the trigger area; rules by tag, declared in the constructor:
//   on(tag).counts().then(reaction)... A counted target needs its collider on and switches
//   it off, so it counts once while its collider is on. counted() runs after each count.
// - Progress (progress.h): the stage's count and needed count, in the target set; the bar
//   reads progress.step().
// - steps() (steps.h): a stage end's steps, each under the content-error boundary, so a
//   missing reference skips its step only.
// - engine::Latch (engine/core/coro.h): what a sequence waits on between stages. It resumes
//   the waiting sequence inside the call that opens it, so hand-offs follow events, never
//   matching timers.
//
// Usage: a new station.
//
//   // The trigger area on the brush: dots count, smudges are wiped without a count.
//   class DotSet final : public stations::TargetSet {
//       SALON_COMPONENT(DotSet)
//   public:
//       DotSet() {
//           on("dot").counts().then(hidePicture);
//           on("smudge").then(hidePicture);
//       }
//   protected:
//       void counted(engine::GameObject&) override { station().bar.advance(); }
//   };
//
//   // The tool: the few steps where it differs from the kit.
//   class Brush final : public stations::DragTool {
//       SALON_COMPONENT(Brush)
//   public:
//       void Arrive() { completeStage(); }                 // the return's end, by name
//   protected:
//       void grabbed(const engine::PointerEvent&) override { setOrder(50); }
//       void released(const engine::PointerEvent&) override {
//           setOrder(orderAtGrab);
//           bounceHome({0, -3}, 1).onComplete("Arrive");
//       }
//   };
//
//   // The station: its stages in order, one coroutine.
//   engine::Task Studio::Stages() {
//       brush->beginStage(*dots, 12);
//       co_await brush->stageEnd();          // released, home, 12 dots counted
//       co_await brush->leave({-5, -3}, 1);  // the hand-off waits for the leave
//       slideIn(*sponge);
//       sponge->beginStage(*spots, 8);
//       co_await sponge->stageEnd();
//       sponge->leave({-5, -3}, 1);
//   }
//
// Component, field and method names that content and the driver use stay on the station's
// own types (reflected over the kit's state: `_oldSortingOrder` over orderAtGrab, `Pos` over
// homePosition, a counter's `maskCounter` over progress.count).
// The tests in tests/stations/ hold a complete fixture station of two tools over two target
// sets, written only on the kit.
#pragma once
#include "game/stations/drag_tool.h"
#include "game/stations/progress.h"
#include "game/stations/steps.h"
#include "game/stations/target_set.h"
