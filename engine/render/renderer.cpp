/*
 * Turns a draw list into OpenGL ES 2 calls, on the window's framebuffer or on an off-screen
 * texture, and reads the pixels back. After a successful init(), setTarget() fits the logical
 * screen into the framebuffer, and the resulting view rectangle is shared by drawing, clipping,
 * pointer mapping and reading. drawList() puts mask shapes and then visible quads into one vertex
 * array, cuts both into runs of equal state and uploads the vertices once. Masks mark the stencil
 * first, then the visible quads are tested against it. drawTo() swaps in the texture's view
 * rectangle for one such pass.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace engine::render {

namespace {

// 16-bit indices reach 65536 vertices: a batch holds at most this many quads.
constexpr int kMaxBatchQuads = 16384;
// Compared with the texture's own alpha, as mask vertices are opaque white: an alpha byte of 50
// (0.196) is cut away, 52 (0.204) marks the stencil.
constexpr float kMaskAlphaCutoff = 0.2f;

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// The discard does two jobs through u_alphaRef. In the mask pass it keeps texels outside the shape
// from marking the stencil. In the visible pass the limit of 1/512 lies below the smallest
// non-zero 8-bit alpha, 1/255, so a faint texel under an opaque vertex colour still draws.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
uniform float u_alphaRef;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    vec4 c = texture2D(u_tex, v_uv) * v_color;
    if (c.a < u_alphaRef) discard;
    gl_FragColor = c;
}
)";

const char* glErrorName(GLenum e) {
    switch (e) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default:
        return "unknown";
    }
}

GLuint compile(GLenum type, const char* source, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        if (error) *error = std::string("shader does not compile: ") + info;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// NaN is the one value unequal to itself; it becomes 0 here because clamp() would let it through
// and lround() has no defined result for it. 0.5 gives 127.5, rounded to 128.
uint8_t toByte(float v) {
    v = v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

} // namespace

void checkGl(const char* call, const char* file, int line) {
    // glGetError() hands out one pending flag a call, so the loop runs until none is left. Flags
    // raised by unchecked calls since the last query show up here too, under this call's name.
    for (GLenum e; (e = glGetError()) != GL_NO_ERROR;) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", e);
        const char* base = std::strrchr(file, '/');
        log::warn(std::string("GL : ") + glErrorName(e) + " (" + code + ") after " + call + " at " +
                  (base ? base + 1 : file) + ":" + std::to_string(line));
    }
}

// The names belong to the GL context, which must still exist. Frame sees to that by declaring its
// context before its renderer, as members are destroyed in reverse order.
Renderer::~Renderer() {
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

bool Renderer::init(std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations set here take effect at the link, so these calls must come before it. The fixed
    // numbers match aPos_, aUv_ and aColor_ below.
    glBindAttribLocation(program_, 0, "a_pos");
    glBindAttribLocation(program_, 1, "a_uv");
    glBindAttribLocation(program_, 2, "a_color");
    GL_CHECK(glLinkProgram(program_));
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetProgramInfoLog(program_, sizeof info, nullptr, info);
        if (error) *error = std::string("shader program does not link: ") + info;
        return false;
    }
    aPos_ = 0;
    aUv_ = 1;
    aColor_ = 2;
    uProj_ = glGetUniformLocation(program_, "u_proj");
    uTex_ = glGetUniformLocation(program_, "u_tex");
    uAlphaRef_ = glGetUniformLocation(program_, "u_alphaRef");

    // Every batch uses the same index pattern, so one static index buffer serves all.
    std::vector<uint16_t> indices(static_cast<size_t>(kMaxBatchQuads) * 6);
    // Two triangles a quad, both from its first corner: quad 1 gives 4, 5, 6 and 4, 6, 7. The last
    // quad, 16383, ends at vertex 65535, the highest a 16-bit index can name.
    for (int q = 0; q < kMaxBatchQuads; ++q) {
        const auto v = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                  v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    GL_CHECK(glGenBuffers(1, &ibo_));
    GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_));
    GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                          static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                          indices.data(), GL_STATIC_DRAW));
    GL_CHECK(glGenBuffers(1, &vbo_));
    return true;
}

// A 1280x720 framebuffer with a 540x960 screen gives s = 0.75, a view of 405x720 and viewX_ = 437,
// leaving 438 pixels of bar on the right. The lower limits of 1 keep the divisions here and in
// framebufferToScreen() from meeting a zero.
void Renderer::setTarget(int framebufferW, int framebufferH, int screenW, int screenH) {
    fbW_ = std::max(1, framebufferW);
    fbH_ = std::max(1, framebufferH);
    screenW_ = std::max(1, screenW);
    screenH_ = std::max(1, screenH);
    // Fit the screen into the framebuffer keeping its shape; bars fill the rest.
    const double s =
        std::min(static_cast<double>(fbW_) / screenW_, static_cast<double>(fbH_) / screenH_);
    viewW_ = std::max(1, static_cast<int>(std::lround(screenW_ * s)));
    viewH_ = std::max(1, static_cast<int>(std::lround(screenH_ * s)));
    viewX_ = (fbW_ - viewW_) / 2;
    viewY_ = (fbH_ - viewH_) / 2;
}

// Undoes the fit of setTarget(). With a view of 405 pixels at x 437 and a screen 540 wide, a
// pointer at x 842 maps to 540. Points over the bars are not clamped: they come out below 0 or
// beyond the screen size.
Vec2 Renderer::framebufferToScreen(Vec2 p) const {
    // p is top-down like the screen; viewY_ counts from the bottom, which is symmetric here.
    return {(p.x - static_cast<float>(viewX_)) * static_cast<float>(screenW_) /
                static_cast<float>(viewW_),
            (p.y - static_cast<float>(fbH_ - viewY_ - viewH_)) * static_cast<float>(screenH_) /
                static_cast<float>(viewH_)};
}

bool Renderer::Batch::sameState(const draw::Quad& q) const {
    if (q.texture != texture || q.mask != mask || q.maskBits != maskBits || q.clipped != clipped)
        return false;
    // A clip rectangle has no effect while clipping is off, so a difference there need not split
    // the batch.
    if (!clipped) return true;
    return std::equal(clip, clip + 4, q.clip);
}

// Adds four vertices a quad in corner order, which the index pattern from init() relies on: the
// corners must run around the outline, as 0-1-2 and 0-2-3 form the triangles. Mask shapes go in
// opaque white, so only their texture decides what they cover.
void Renderer::appendQuads(const std::vector<draw::Quad>& quads, bool opaqueWhite) {
    for (const draw::Quad& q : quads) {
        uint8_t rgba[4];
        if (opaqueWhite) {
            rgba[0] = rgba[1] = rgba[2] = rgba[3] = 255;
        } else {
            // Premultiplied, to match the textures.
            const float a = std::clamp(q.color.a, 0.0f, 1.0f);
            rgba[0] = toByte(q.color.r * a);
            rgba[1] = toByte(q.color.g * a);
            rgba[2] = toByte(q.color.b * a);
            rgba[3] = toByte(a);
        }
        for (int i = 0; i < 4; ++i) {
            Vertex v{q.corners[i].x, q.corners[i].y, q.uv[i].x, q.uv[i].y, {}};
            std::copy(rgba, rgba + 4, v.rgba);
            vertices_.push_back(v);
        }
    }
}

// Joins neighbours only, because blending depends on the order: textures A A B A give three
// batches of 2, 1 and 1 quads. firstQuad is where this list starts in the shared vertex array;
// after 3 mask shapes the first visible batch begins at quad 3, vertex 12.
void Renderer::batch(const std::vector<draw::Quad>& quads, int firstQuad, std::vector<Batch>& out) {
    out.clear();
    for (size_t i = 0; i < quads.size(); ++i) {
        const draw::Quad& q = quads[i];
        if (!out.empty() && out.back().sameState(q) && out.back().count < kMaxBatchQuads) {
            ++out.back().count;
            continue;
        }
        Batch b{q.texture,
                q.mask,
                q.maskBits,
                q.clipped,
                {q.clip[0], q.clip[1], q.clip[2], q.clip[3]},
                firstQuad + static_cast<int>(i),
                1};
        out.push_back(b);
    }
}

void Renderer::applyScissor(const Batch& b) {
    if (!b.clipped) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const double sx = static_cast<double>(viewW_) / screenW_;
    const double sy = static_cast<double>(viewH_) / screenH_;
    for (float v : b.clip) {
        if (!std::isfinite(v)) { // a broken rectangle shows nothing rather than everything
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 0, 0);
            return;
        }
    }
    const float w = std::max(0.0f, b.clip[2]), h = std::max(0.0f, b.clip[3]);
    // Edges are rounded rather than sizes, so clips that touch on the screen share a pixel edge.
    // With a 405x720 view at x 437 for a 540x960 screen, the clip {100, 200, 300, 400} gives x 512
    // to 737 and, from the bottom, y 270 to 570.
    long x0 = std::lround(viewX_ + b.clip[0] * sx);
    long x1 = std::lround(viewX_ + (b.clip[0] + w) * sx);
    // Scissor counts from the bottom; the clip rectangle from the top.
    long y0 = std::lround(viewY_ + (screenH_ - (b.clip[1] + h)) * sy);
    long y1 = std::lround(viewY_ + (screenH_ - b.clip[1]) * sy);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0),
              static_cast<GLsizei>(std::max(0L, x1 - x0)),
              static_cast<GLsizei>(std::max(0L, y1 - y0)));
}

void Renderer::drawBatch(const Batch& b) {
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, textures_.get(b.texture)));
    applyScissor(b);
    // ES 2 has no base vertex for indexed draws, so the batch's start goes into the attribute
    // pointers and each batch counts its indices from 0. That lets 16-bit indices serve a vertex
    // array longer than 65536.
    const auto offset = static_cast<size_t>(b.first) * 4 * sizeof(Vertex);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto at = [&](size_t field) { return reinterpret_cast<const void*>(offset + field); };
    glVertexAttribPointer(aPos_, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
    glVertexAttribPointer(aUv_, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, u)));
    glVertexAttribPointer(aColor_, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          at(offsetof(Vertex, rgba)));
    GL_CHECK(glDrawElements(GL_TRIANGLES, b.count * 6, GL_UNSIGNED_SHORT, nullptr));
    ++stats_.drawCalls; // mask passes count too: stats show what the GPU was asked
    stats_.triangles += b.count * 2;
}

// ---- render targets ------------------------------------------------------------------------

RenderTarget::~RenderTarget() { release(); }

// Names are zeroed as they are deleted, so a second call does nothing, and drawTo() and
// readPixels() take a target without fbo_ as empty.
void RenderTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (tex_) glDeleteTextures(1, &tex_);
    if (stencil_) glDeleteRenderbuffers(1, &stencil_);
    fbo_ = tex_ = stencil_ = 0;
    w_ = h_ = 0;
}

bool RenderTarget::resize(int w, int h, std::string* error) {
    if (w == w_ && h == h_ && fbo_) return true;
    // Done before the new allocation, so the old and new buffers are not held together; it also
    // leaves the target empty when the size check below fails.
    release();
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    if (w <= 0 || h <= 0 || w > most || h > most) {
        if (error)
            *error = "a picture of " + std::to_string(w) + "x" + std::to_string(h) +
                     " does not fit this GL (textures up to " + std::to_string(most) + " px)";
        return false;
    }
    GL_CHECK(glGenTextures(1, &tex_));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, tex_));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    GL_CHECK(glGenFramebuffers(1, &fbo_));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, fbo_));
    GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0));
    // Masks need a stencil; both GL ES 2 and WebGL 1 take an 8-bit stencil alone.
    GL_CHECK(glGenRenderbuffers(1, &stencil_));
    GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, stencil_));
    GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h));
    GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       stencil_));
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Some drivers take no stencil-only attachment: the picture then draws without masks.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &stencil_);
        stencil_ = 0;
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", status);
        if (error) *error = std::string("the off-screen framebuffer is incomplete (") + code + ")";
        release();
        return false;
    }
    w_ = w;
    h_ = h;
    return true;
}

// ---- drawing -------------------------------------------------------------------------------

void Renderer::draw(const draw::DrawList& list) { drawList(list, 0); }

void Renderer::drawTo(RenderTarget& target, const draw::DrawList& list) {
    if (!target.fbo_) return;
    // A picture is its own screen at one pixel a unit, with no bars. The window's fit must come
    // back afterwards, because readPixels() and framebufferToScreen() use it outside of a draw.
    const int saved[8] = {fbW_, fbH_, screenW_, screenH_, viewX_, viewY_, viewW_, viewH_};
    fbW_ = screenW_ = viewW_ = target.w_;
    fbH_ = screenH_ = viewH_ = target.h_;
    viewX_ = viewY_ = 0;
    drawList(list, target.fbo_);
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    fbW_ = saved[0];
    fbH_ = saved[1];
    screenW_ = saved[2];
    screenH_ = saved[3];
    viewX_ = saved[4];
    viewY_ = saved[5];
    viewW_ = saved[6];
    viewH_ = saved[7];
}

void Renderer::drawList(const draw::DrawList& list, unsigned framebuffer) {
    const auto started = std::chrono::steady_clock::now();
    stats_.drawCalls = stats_.triangles = 0;
    stats_.quads = static_cast<int>(list.quads.size());
    textures_.beginFrame();

    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
    // glClear() obeys the scissor, the colour mask and the stencil mask, so all three are opened
    // up before the first clear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    // Bars around the game picture stay black; the picture gets the list's clear colour.
    GL_CHECK(glViewport(0, 0, fbW_, fbH_));
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GL_CHECK(glViewport(viewX_, viewY_, viewW_, viewH_));
    const Color& cc = list.clearColor;
    // The viewport does not limit glClear(); only the scissor keeps the clear colour off the bars.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewX_, viewY_, viewW_, viewH_);
    glClearColor(cc.r, cc.g, cc.b, cc.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    vertices_.clear();
    appendQuads(list.maskShapes, true);
    appendQuads(list.quads, false);
    const int maskCount = static_cast<int>(list.maskShapes.size());
    batch(list.maskShapes, 0, maskBatches_);
    batch(list.quads, maskCount, batches_);
    // Every page this frame needs and lacks decodes at once, side by side.
    frameTextures_.clear();
    for (const auto* batches : {&maskBatches_, &batches_})
        for (const Batch& b : *batches)
            frameTextures_.push_back(b.texture);
    textures_.prepare(frameTextures_);

    if (!vertices_.empty() && program_) {
        GL_CHECK(glUseProgram(program_));
        // Maps x from 0..screenW_ to -1..1 and y from 0..screenH_ to 1..-1, as the list counts
        // from the top and GL from the bottom: on a screen 540 wide, x 270 lands at 0.
        glUniform4f(uProj_, 2.0f / static_cast<float>(screenW_),
                    -2.0f / static_cast<float>(screenH_), -1.0f, 1.0f);
        glUniform1i(uTex_, 0);
        glActiveTexture(GL_TEXTURE0);
        GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, vbo_));
        const size_t bytes = vertices_.size() * sizeof(Vertex);
        // Grows at least twofold, so slowly rising needs do not reallocate at every step: with
        // 10000 bytes in place, a need of 12000 allocates 20000. A smaller frame keeps the larger
        // buffer.
        if (bytes > vboBytes_) {
            vboBytes_ = std::max(bytes, vboBytes_ * 2);
            GL_CHECK(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr,
                                  GL_DYNAMIC_DRAW));
        }
        GL_CHECK(
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data()));
        GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_));
        glEnableVertexAttribArray(aPos_);
        glEnableVertexAttribArray(aUv_);
        glEnableVertexAttribArray(aColor_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // A driver lets a deleted texture's memory go only once a draw has replaced the
        // bindings that last held it: one draw that writes nothing, before any new page
        // uploads, so a scene's pages are gone before the next scene's arrive.
        if (textures_.takeDropped()) {
            GL_CHECK(glBindTexture(GL_TEXTURE_2D, textures_.get(draw::kWhiteTexture)));
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDrawArrays(GL_POINTS, 0, 1);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }

        // Mask shapes only mark the stencil.
        if (!maskBatches_.empty()) {
            glEnable(GL_STENCIL_TEST);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            // The reference has all eight bits set, and the write mask picks which of them are
            // stored. A pixel under shapes of bits 0x01 and 0x02 ends up with 0x03; bits add up
            // until the next clear.
            glStencilFunc(GL_ALWAYS, 0xFF, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glUniform1f(uAlphaRef_, kMaskAlphaCutoff);
            for (const Batch& b : maskBatches_) {
                glStencilMask(b.maskBits); // each group writes only its own bit
                drawBatch(b);
            }
            glStencilMask(0xFF);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }

        // Visible quads: everything with a little alpha is drawn, blended.
        glUniform1f(uAlphaRef_, 1.0f / 512.0f);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        for (const Batch& b : batches_) {
            if (b.mask == draw::MaskMode::None) {
                glDisable(GL_STENCIL_TEST);
            } else {
                glEnable(GL_STENCIL_TEST);
                // GL_EQUAL needs all of the quad's bits set, GL_NOTEQUAL at least one missing:
                // with maskBits 0x03 a pixel marked 0x01 fails the first and passes the second.
                // Without a stencil buffer GL passes both.
                glStencilFunc(b.mask == draw::MaskMode::VisibleInside ? GL_EQUAL : GL_NOTEQUAL,
                              b.maskBits, b.maskBits);
            }
            drawBatch(b);
        }
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisableVertexAttribArray(aPos_);
        glDisableVertexAttribArray(aUv_);
        glDisableVertexAttribArray(aColor_);
    }
    // Time spent on the CPU issuing the calls, page preparation included; the GPU may still be
    // working.
    stats_.frameMicros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started)
            .count();
    ++stats_.frames;
}

namespace {
// Reads a rectangle of the bound framebuffer (GL's bottom-left origin) as top-down rows.
bool readRows(int left, int bottom, int w, int h, std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows run bottom-up; pictures run top-down.
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // With 3 rows, output row 0 comes from raw row 2 and output row 2 from raw row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(raw.begin() + static_cast<long>((h - 1 - y) * row), row,
                    rgba.begin() + static_cast<long>(y * row));
    return true;
}
} // namespace

// Reads whatever framebuffer is bound: draw() binds the default one and drawTo() returns to it.
// Only the view rectangle is read, without the bars, and w and h are set even when the read fails.
bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const {
    w = viewW_;
    h = viewH_;
    return readRows(viewX_, viewY_, w, h, rgba);
}

bool Renderer::readPixels(const RenderTarget& target, std::vector<uint8_t>& rgba) const {
    if (!target.fbo_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo_);
    const bool ok = readRows(0, 0, target.w_, target.h_, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

} // namespace engine::render
