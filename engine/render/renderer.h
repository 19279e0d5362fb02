// Draws a draw::DrawList with OpenGL ES 2.0 on the current context.
//
// - One dynamic vertex buffer per frame; consecutive quads that share texture page, mask
//   mode and clip rectangle go out in one draw call, so the list's order is kept exactly.
// - Sprite masks: the list's maskShapes mark their stencil bits (maskBits) where their texels'
//   alpha passes 0.2; quads marked VisibleInside draw only where their bits are marked,
//   VisibleOutside only elsewhere, so each mask group cuts only its own sprites.
// - UI clip rectangles use the scissor box.
// - Textures are premultiplied on upload; tint and alpha fades are vertex colours.
// - The list's screen (logical pixels) is scaled to fit the framebuffer, centred, with bars.
// - Render to texture: drawTo() draws a list into a RenderTarget (a texture with its own
//   stencil), whose screen is the target's size; the window's framebuffer is left as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/drawlist.h"
#include "engine/render/textures.h"

namespace engine::render {

struct RenderStats {
    int drawCalls = 0; // of the last frame
    int triangles = 0;
    int quads = 0;
    double frameMicros = 0; // CPU time of the last draw()
    long long frames = 0;
};

// An off-screen picture: a colour texture (RGBA) and a stencil buffer for the masks, in one
// framebuffer object. Needs a current context; the GL objects die with it.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Makes (or remakes) the picture at w x h pixels. False with the reason when the GL
    // cannot (a size beyond the texture limit, an incomplete framebuffer).
    bool resize(int w, int h, std::string* error = nullptr);
    int width() const { return w_; }
    int height() const { return h_; }
    unsigned texture() const { return tex_; } // drawable as a GL_TEXTURE_2D, premultiplied
    bool hasStencil() const { return stencil_ != 0; }

private:
    friend class Renderer;
    void release();
    unsigned fbo_ = 0, tex_ = 0, stencil_ = 0;
    int w_ = 0, h_ = 0;
};

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context. False with a reason when the shaders do not build.
    bool init(std::string* error = nullptr);

    // The framebuffer to fill and the logical screen the draw list is in.
    void setTarget(int framebufferW, int framebufferH, int screenW, int screenH);
    void draw(const draw::DrawList& list);

    // Draws the list into the target: the list's screen is the target's pixels, with no bars.
    // The window's target (setTarget) stays as it was for the next draw().
    void drawTo(RenderTarget& target, const draw::DrawList& list);

    // The game picture of the framebuffer as top-down RGBA rows (the viewport, no bars).
    bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const;
    // The target's picture as top-down RGBA rows, premultiplied as drawn.
    bool readPixels(const RenderTarget& target, std::vector<uint8_t>& rgba) const;
    // Framebuffer pixel -> logical screen point (pointer input in a scaled window).
    Vec2 framebufferToScreen(Vec2 p) const;

    const RenderStats& stats() const { return stats_; }
    Textures& textures() { return textures_; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];
    };
    struct Batch {
        int texture;
        draw::MaskMode mask;
        uint8_t maskBits;
        bool clipped;
        float clip[4];
        int first, count; // in quads
        bool sameState(const draw::Quad& q) const;
    };
    void drawList(const draw::DrawList& list, unsigned framebuffer);
    void appendQuads(const std::vector<draw::Quad>& quads, bool opaqueWhite);
    void batch(const std::vector<draw::Quad>& quads, int firstQuad, std::vector<Batch>& out);
    void drawBatch(const Batch& b);
    void applyScissor(const Batch& b);

    Textures textures_;
    unsigned program_ = 0, vbo_ = 0, ibo_ = 0;
    int aPos_ = -1, aUv_ = -1, aColor_ = -1, uProj_ = -1, uTex_ = -1, uAlphaRef_ = -1;
    size_t vboBytes_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> maskBatches_, batches_;
    std::vector<int> frameTextures_;
    int fbW_ = 1, fbH_ = 1, screenW_ = 1, screenH_ = 1;
    int viewX_ = 0, viewY_ = 0, viewW_ = 1, viewH_ = 1;
    RenderStats stats_;
};

} // namespace engine::render
