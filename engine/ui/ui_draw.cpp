// The canvases' share of the frame: images (plain or filled) and texts as screen quads. A
// quad wholly off the screen (a panel waiting to slide in) is left out.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/catalogue.h"
#include "engine/assets/font.h"
#include "engine/ui/layout.h"

namespace engine::ui::detail {

namespace {

// Multiplies channel by channel, alpha included, so a tint with alpha 0.5 halves the opacity of
// the image it falls on.
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The defaults give the whole white texture, so an image without a sprite shows just its colour.
struct Picture {
    int texture = draw::kWhiteTexture;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1; // v0 is the top of the picture
};

Picture pictureOf(const SpriteAsset& sprite, const GameObject& o) {
    if (sprite.empty()) return {};
    const auto& cat = assets::catalogue();
    const auto* info = cat.sprite(sprite.name);
    if (!info) info = &cat.spriteOrPlaceholder(sprite.name, o.path()); // logs once per name
    return {info->page, info->uv[0], info->uv[1], info->uv[2], info->uv[3]};
}

// Points of the rect as (u, v) from its bottom left: the quad's top-left, top-right,
// bottom-right and bottom-left corners (a triangle repeats its last point).
using Region = std::array<Vec2, 4>;

// Turns one region of the rect into a textured screen quad. Position and texture coordinates come
// from the same (u, v) points, so a partial fill uncovers part of the picture instead of squeezing
// all of it in.
void push(draw::DrawList& list, Vec2 screen, const Mapping& m, const Region& r, const Picture& pic,
          Color color, const Clip& clip) {
    draw::Quad q;
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = m.at(r[i].x, r[i].y);
        // Region y runs upwards while v0 is the picture's top, hence the start at v1. With v0 = 0
        // and v1 = 1, a point at y = 0.25 samples v = 0.75.
        q.uv[i] = {pic.u0 + (pic.u1 - pic.u0) * r[i].x, pic.v1 + (pic.v0 - pic.v1) * r[i].y};
    }
    q.texture = pic.texture;
    q.color = color;
    // The clip is kept as two corners, but the quad wants x, y, width and height.
    if (clip.on) {
        q.clipped = true;
        q.clip[0] = clip.x0;
        q.clip[1] = clip.y0;
        q.clip[2] = clip.x1 - clip.x0;
        q.clip[3] = clip.y1 - clip.y0;
    }
    if (!draw::offScreen(q, screen.x, screen.y)) list.quads.push_back(q);
}

// Takes the bottom-left and top-right points, so v1 is the upper edge here, unlike in Picture,
// where v0 is the top.
Region box(float u0, float v0, float u1, float v1) {
    return {Vec2{u0, v1}, Vec2{u1, v1}, Vec2{u1, v0}, Vec2{u0, v0}};
}

// The filled part of the rect as regions.
void fillRegions(const Image& image, std::vector<Region>& out) {
    const float f = image.fill();
    if (image.fillMethod == FillMethod::None || f >= 1) {
        out.push_back(box(0, 0, 1, 1));
        return;
    }
    // Leaves the list empty, which makes the caller skip the image and not count it.
    if (f <= 0) return;
    switch (image.fillMethod) {
    case FillMethod::Horizontal:
        // A right origin keeps the right edge fixed: f = 0.25 gives u from 0.75 to 1. An origin
        // other than 1 fills from the left.
        out.push_back(image.fillOrigin == 1 ? box(1 - f, 0, 1, 1) : box(0, 0, f, 1));
        return;
    case FillMethod::Vertical:
        out.push_back(image.fillOrigin == 1 ? box(0, 1 - f, 1, 1) : box(0, 0, 1, f));
        return;
    case FillMethod::Radial: {
        // Four quarter sweeps around the centre, starting at the origin edge.
        static const Vec2 starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        Vec2 d = starts[std::clamp(image.fillOrigin, 0, 3)];
        const Vec2 c{0.5f, 0.5f};
        // The sweep is measured in the unit square, so 45 degrees points at a corner whatever the
        // rect's proportions. For f = 0.35 from the top, clockwise, 126 degrees remain: one full
        // quarter at the top right, then 36 degrees of the next, ending at about (1, 0.14).
        float left = f * 360;
        for (int k = 0; k < 4 && left > 0; ++k) {
            // The quarter turn from d, with y up: clockwise from the bottom (0, -1) leads to the
            // left (-1, 0).
            const Vec2 next = image.fillClockwise ? Vec2{d.y, -d.x} : Vec2{-d.y, d.x};
            const float phi = std::min(left, 90.0f);
            const Vec2 edge = c + d * 0.5f, corner = c + (d + next) * 0.5f;
            if (phi >= 90) {
                out.push_back({c, edge, corner, c + next * 0.5f});
            } else {
                const float a = phi * kDeg2Rad;
                const Vec2 dir = d * std::cos(a) + next * std::sin(a);
                // Stretches the direction until its longer component is 0.5, which puts p on the
                // square's border rather than on a circle.
                const Vec2 p = c + dir * (0.5f / std::max(std::fabs(dir.x), std::fabs(dir.y)));
                // Up to 45 degrees p is still on the edge where the quarter began, so a triangle
                // covers the slice. Beyond that the slice goes round the corner, which must be a
                // point of its own.
                if (phi <= 45)
                    out.push_back({c, edge, p, p});
                else
                    out.push_back({c, edge, corner, p});
            }
            left -= 90;
            d = next;
        }
        return;
    }
    case FillMethod::None:
        return;
    }
}

assets::TextStyle styleOf(const Text& t) {
    assets::TextStyle s;
    s.size = t.size;
    s.wrap = t.wrap;
    // The enum lists three columns for each of three rows, so the remainder is the column and the
    // quotient the row: MiddleRight is 5, giving column 2, row 1. Reordering TextAlignment would
    // break this.
    const int a = std::clamp(static_cast<int>(t.alignment), 0, 8);
    s.align = static_cast<assets::HAlign>(a % 3);
    s.valign = static_cast<assets::VAlign>(a / 3);
    return s;
}

} // namespace

void appendDrawList(Engine& engine, draw::DrawList& list, draw::FillStats& stats) {
    std::vector<Element> elements;
    std::vector<Region> regions;
    std::vector<draw::Quad> glyphs;
    const Vec2 screen{static_cast<float>(engine.screenWidth()),
                      static_cast<float>(engine.screenHeight())};
    for (auto* canvas : canvasesInOrder(engine)) {
        elements.clear();
        collect(*canvas, elements);
        // Buttons that tint an image elsewhere than on their own object.
        std::map<const Image*, Color> tints;
        // Gathered before drawing because a button may come later in the order than the image it
        // tints. When two buttons share a target, the later one wins.
        for (auto& e : elements)
            if (Button* b = e.node.button; b && b->enabled() && b->targetGraphic)
                tints[b->targetGraphic.get()] = b->tint();

        for (auto& e : elements) {
            GameObject& o = *e.object;
            Image* image = e.node.image;
            Text* text = e.node.text;
            if (!(image && image->enabled()) && !(text && text->enabled() && !text->text.empty()))
                continue;
            const Mapping m = mapping(o, e.rect);
            if (image && image->enabled()) {
                // A tint from the map replaces that of the object's own button. A button that
                // names its own image as target is found in the map too, so it tints just once.
                Color color = image->color;
                if (auto it = tints.find(image); it != tints.end())
                    color = times(color, it->second);
                else if (Button* b = e.node.button; b && b->enabled() && !b->targetGraphic)
                    color = times(color, b->tint());
                regions.clear();
                fillRegions(*image, regions);
                if (!regions.empty() && color.a > 0) {
                    const Picture pic = pictureOf(image->sprite, o);
                    for (auto& r : regions)
                        push(list, screen, m, r, pic, color, e.clip);
                    // Counts images, not quads: a radial fill of several regions adds one, even if
                    // its quads were off the screen.
                    ++stats.uiImages;
                }
            }
            // Comes after the image, so a text lies over the image on the same object. Button
            // tints do not touch it.
            if (text && text->enabled() && !text->text.empty() && text->color.a > 0) {
                draw::Quad proto;
                proto.color = text->color;
                if (e.clip.on) {
                    proto.clipped = true;
                    proto.clip[0] = e.clip.x0;
                    proto.clip[1] = e.clip.y0;
                    proto.clip[2] = e.clip.x1 - e.clip.x0;
                    proto.clip[3] = e.clip.y1 - e.clip.y0;
                }
                glyphs.clear();
                // Laid out in the rect's own units, top left origin, then carried to screen
                // through the object's transform (so scaled and turned texts follow).
                assets::font().layout(text->text, styleOf(*text),
                                      {0, 0, m.rect.width(), m.rect.height()}, proto, glyphs);
                for (auto& g : glyphs) {
                    for (auto& c : g.corners)
                        c = m.local(m.rect.x0 + c.x, m.rect.y1 - c.y);
                    if (!draw::offScreen(g, screen.x, screen.y)) list.quads.push_back(g);
                }
                stats.glyphs += static_cast<int>(glyphs.size());
                ++stats.uiTexts;
            }
        }
    }
}

} // namespace engine::ui::detail
