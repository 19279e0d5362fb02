// A sequence of steps that stand alone: each runs under the content-error boundary of the
// component and member, so a broken reference in one step is logged and skips that step
// only, and the next step runs.
//
//   stations::steps(*this, "OnComplete", {
//       [&] { leave(); },
//       [&] { slideIn(*shampo); },   // a dead shampo: one line naming the field, then on
//       [&] { hub().PlayAppreciationSound(); },
//   });
#pragma once
#include <functional>
#include <initializer_list>

#include "engine/core/engine.h"

namespace game::stations {

inline void steps(engine::Component& self, const char* member,
                  std::initializer_list<std::function<void()>> list) {
    for (const auto& step : list)
        self.engine().guarded(&self, member, step);
}

} // namespace game::stations
