// One stage's progress: the contacts counted and the contacts the stage needs. It lives in the
// stage's target set; the tool's completion check and the station's fill bar read it.
#pragma once

namespace game::stations {

struct Progress {
    int needed = 0; // set when the stage starts
    int count = 0;  // grows with every counted target

    bool reached() const { return count >= needed; }
    // The bar's step for one counted target: 1 / needed, or 1 when nothing is needed.
    float step() const { return needed > 0 ? 1.0f / static_cast<float>(needed) : 1.0f; }
};

} // namespace game::stations
