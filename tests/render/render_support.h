// Shared pieces of the render tests: one headless frame for the whole run (EGL on Mesa),
// quads in a line, and pixel reads with a tolerance.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/draw/drawlist.h"
#include "engine/render/frame.h"

namespace rtest {

using engine::Color;
using engine::Vec2;
namespace draw = engine::draw;

constexpr int kW = 200, kH = 200;

// The frame every render test draws into; created once, because making a context costs.
// It lives to the end of the process: tearing Mesa down at exit unloads its driver before
// the leak checker can name what the driver still holds.
inline engine::render::Frame& frame() {
    static engine::render::Frame* f = [] {
        std::string error;
        auto made = engine::render::Frame::create(
            {.headless = true, .screenWidth = kW, .screenHeight = kH}, &error);
        if (!made) ADD_FAILURE() << error;
        return made.release();
    }();
    if (!f) throw std::runtime_error("no headless GL context");
    f->setScreenSize(kW, kH);
    return *f;
}

inline draw::Quad rect(float x, float y, float w, float h, Color c,
                       int texture = draw::kWhiteTexture) {
    draw::Quad q;
    q.corners[0] = {x, y};
    q.corners[1] = {x + w, y};
    q.corners[2] = {x + w, y + h};
    q.corners[3] = {x, y + h};
    q.uv[0] = {0, 0};
    q.uv[1] = {1, 0};
    q.uv[2] = {1, 1};
    q.uv[3] = {0, 1};
    q.texture = texture;
    q.color = c;
    return q;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // RGB at a screen point (top-left origin), 0..255.
    std::array<int, 3> at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

inline Picture render(const draw::DrawList& list) {
    Picture p;
    frame().render(list);
    EXPECT_TRUE(frame().capture(p.rgba, p.w, p.h));
    return p;
}

// Colour check with a tolerance per channel (0..255), reporting the point.
inline ::testing::AssertionResult near(const Picture& p, int x, int y, std::array<int, 3> want,
                                       int tolerance = 6) {
    auto got = p.at(x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - want[c]) > tolerance)
            return ::testing::AssertionFailure()
                   << "at (" << x << ", " << y << ") got (" << got[0] << ", " << got[1] << ", "
                   << got[2] << ") want (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
    return ::testing::AssertionSuccess();
}

constexpr std::array<int, 3> kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0},
    kWhite{255, 255, 255}, kMagenta{255, 0, 255};

inline draw::DrawList listOn(Color clear) {
    draw::DrawList l;
    l.clearColor = clear;
    return l;
}

} // namespace rtest
