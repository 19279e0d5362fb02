/*
 * Turns the scene into a list of quads, either for a whole frame (fill) or for chosen objects
 * fitted into a picture (fillPart). Both collect sprites, particles and masks with gather, then
 * let appendWorld sort them and append quads through a View. Masks are handled before pictures
 * there, because a masked sprite looks up the stencil bit its group was given. A frame then adds
 * the UI and last the letterbox bars; a part is built in world units and rescaled once its bounds
 * are known.
 */
#include "engine/draw/fill.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/catalogue.h"
#include "engine/draw/animation.h"
#include "engine/draw/camera.h"
#include "engine/draw/particles.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"
#include "engine/ui/layout.h"

namespace engine::draw {

namespace {

// The engine library is linked as an archive: whoever draws a frame links these types in,
// so scene files can name them even where no game code mentions them.
[[maybe_unused]] const TypeInfo* const kDrawnTypes[] = {
    &Sprite::staticType(),    &SpriteMask::staticType(),  &Particles::staticType(),
    &Animation::staticType(), &SoundSource::staticType(), &Canvas::staticType(),
    &UiRect::staticType(),    &Image::staticType(),       &Text::staticType(),
    &Button::staticType(),    &UiMask::staticType()};

// Orthographic, so world to screen is affine: three points give the whole map.
struct View {
    // The screen position of the world origin, and the screen steps for one world unit along x and
    // along y.
    Vec2 origin, ex, ey;
    Vec2 operator()(Vec3 w) const { return origin + ex * w.x + ey * w.y; }
};

const assets::SpriteInfo& infoOf(const SpriteAsset& sprite, const Component& user) {
    const auto& cat = assets::catalogue();
    if (const auto* info = cat.sprite(sprite.name)) return *info;
    return cat.spriteOrPlaceholder(sprite.name, user.gameObject().path()); // logs once
}

// The picture around its pivot in the object's space, mirrored about the pivot by the flips.
Quad spriteQuad(const assets::SpriteInfo& info, const Affine& toWorld, bool flipX, bool flipY,
                const View& view) {
    // A 2 x 1 picture with pivot (0.25, 0.5) spans x from -0.5 to 1.5 and y from -0.5 to 0.5.
    const Vec2 size = info.worldSize();
    float x0 = -info.pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -info.pivot.y * size.y, y1 = y0 + size.y;
    // Negating and swapping the ends mirrors the extent about the pivot while x0 stays the left
    // edge: -0.5 to 1.5 becomes -1.5 to 0.5. This only moves the rectangle; the picture in it is
    // mirrored by swapping the uv ends below.
    if (flipX) {
        const float left = -x1;
        x1 = -x0;
        x0 = left;
    }
    if (flipY) {
        const float bottom = -y1;
        y1 = -y0;
        y0 = bottom;
    }
    Quad q;
    // Object space has y up, so the top corners take y1, and they pair with v0 in the uv array.
    // Both arrays must keep the corner order that Quad sets.
    const Vec2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    float u0 = info.uv[0], v0 = info.uv[1], u1 = info.uv[2], v1 = info.uv[3];
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = view(toWorld.apply({local[i].x, local[i].y, 0}));
        q.uv[i] = uv[i];
    }
    q.texture = info.page;
    return q;
}

// Mask groups to stencil bits for one frame.
struct MaskGroups {
    // One group per bit of Quad::maskBits, which is a uint8_t.
    static constexpr int kBits = 8;
    static constexpr uint8_t kLastBit = 1u << (kBits - 1);
    int groups[kBits] = {};
    int used = 0;
    std::vector<int> overflow; // groups beyond the eighth: they share the last bit
    // Returns the group's bit, claiming a free one at first sight. `shared` is set for groups that
    // had to join the last bit, not for the eighth group, which owns it.
    uint8_t bitFor(int group, bool& shared) {
        if (uint8_t b = bitOf(group)) {
            // A ninth group seen again gets the last bit from bitOf; comparing with the owner
            // tells the two apart.
            shared = b == kLastBit && used == kBits && groups[kBits - 1] != group;
            return b;
        }
        if (used == kBits) {
            shared = true;
            overflow.push_back(group);
            return kLastBit;
        }
        groups[used] = group;
        // The third new group finds used at 2, gets bit value 4 and leaves used at 3.
        return static_cast<uint8_t>(1u << used++);
    }
    // Claims nothing, so sprites can ask without using up bits; 0 means no mask of the group was
    // registered this frame.
    uint8_t bitOf(int group) const {
        for (int i = 0; i < used; ++i)
            if (groups[i] == group) return static_cast<uint8_t>(1u << i);
        for (int g : overflow)
            if (g == group) return kLastBit;
        return 0;
    }
};

// One entry to sort. Exactly one of sprite and particles is set, and appendWorld branches on that.
struct Item {
    int order;
    float z;
    size_t sequence; // hierarchy order among items
    Sprite* sprite;
    Particles* particles;
};

// One walk over the shown objects finds every world picture and mask, in hierarchy order.
// The types are final, so comparing type pointers is enough.
void gather(GameObject& o, std::vector<SpriteMask*>& masks, std::vector<Item>& items,
            size_t& sequence) {
    // Leaves out the whole subtree, since children of an inactive object are inactive in the
    // hierarchy too.
    if (!o.activeInHierarchy()) return;
    static const TypeInfo* const sprite = &Sprite::staticType();
    static const TypeInfo* const mask = &SpriteMask::staticType();
    static const TypeInfo* const particles = &Particles::staticType();
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        const TypeInfo* t = &c->type();
        if (t == sprite) {
            auto* s = static_cast<Sprite*>(c.get());
            // Pictures that would show nothing are dropped here, before they cost a sort and a
            // quad.
            if (!s->sprite.empty() && s->color.a > 0)
                items.push_back({drawingOrder(s->sortingLayer, s->order),
                                 s->transform().position().z, sequence++, s, nullptr});
        } else if (t == mask) {
            // Taken even without a sprite, so that appendWorld can report it.
            masks.push_back(static_cast<SpriteMask*>(c.get()));
        } else if (t == particles) {
            auto* p = static_cast<Particles*>(c.get());
            if (p->aliveCount() > 0)
                items.push_back({drawingOrder(p->sortingLayer, p->order),
                                 p->transform().position().z, sequence++, nullptr, p});
        }
    }
    for (auto& child : o.children())
        gather(*child, masks, items, sequence);
}

// A letterboxed view: bars over whatever lies outside it, world and UI alike.
void appendBars(const Viewport& view, float sw, float sh, DrawList& list) {
    const Color black{0, 0, 0, 1};
    auto bar = [&](float x0, float y0, float x1, float y1) {
        // Without letterboxing the view covers the screen, each bar has no thickness and nothing
        // is appended.
        if (x1 <= x0 || y1 <= y0) return;
        Quad q;
        q.corners[0] = {x0, y0};
        q.corners[1] = {x1, y0};
        q.corners[2] = {x1, y1};
        q.corners[3] = {x0, y1};
        q.uv[0] = {0, 0};
        q.uv[1] = {1, 0};
        q.uv[2] = {1, 1};
        q.uv[3] = {0, 1};
        q.color = black;
        list.quads.push_back(q);
    };
    // The side bars take the full height and the other two only the width of the view, so bars do
    // not overlap. A view from x = 240 to 1680 on a 1920 wide screen gets bars 0 to 240 and 1680
    // to 1920.
    bar(0, 0, view.x, sh);                                      // left
    bar(view.x + view.width, 0, sw, sh);                        // right
    bar(view.x, 0, view.x + view.width, view.y);                // top
    bar(view.x, view.y + view.height, view.x + view.width, sh); // bottom
}

// The world's pictures of the gathered items and masks, back to front, through `view`; with
// `cull`, quads off a screen of sw x sh are left out.
void appendWorld(Engine& engine, const std::vector<SpriteMask*>& masks, std::vector<Item>& items,
                 const View& view, bool cull, float sw, float sh, DrawList& list,
                 FillStats& stats) {
    // One stencil bit per mask group shown this frame, in the order the groups first appear.
    MaskGroups groups;
    // This loop must finish before any sprite is drawn, as it fills the groups that sprites look
    // up.
    for (auto* m : masks) {
        // Such a mask claims no stencil bit. The flag on the component keeps the report to one per
        // mask instead of one per frame.
        if (m->sprite.empty()) {
            if (!m->reported) {
                m->reported = true;
                engine.reportContentError(m, "sprite",
                                          "a sprite mask without a sprite masks nothing");
            }
            continue;
        }
        Quad q =
            spriteQuad(infoOf(m->sprite, *m), m->transform().localToWorld(), false, false, view);
        bool shared = false;
        q.maskBits = groups.bitFor(m->group, shared);
        if (shared && !m->reportedShared) {
            m->reportedShared = true;
            engine.reportContentError(m, "group",
                                      "more than " + std::to_string(MaskGroups::kBits) +
                                          " mask groups shown at once: group " +
                                          std::to_string(m->group) +
                                          " shares the stencil of the last one");
        }
        list.maskShapes.push_back(q);
        ++stats.masks;
    }
    // Masks of one group go out together, so each group costs one batch.
    std::stable_sort(list.maskShapes.begin(), list.maskShapes.end(),
                     [](const Quad& a, const Quad& b) { return a.maskBits < b.maskBits; });

    // Back to front: lower order first; within an order the farther (greater z) first.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Order 0 at z 5 comes before order 0 at z 1, and order 1 follows both. On a full tie the
        // hierarchy decides, so equal pictures do not swap places between frames.
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.sequence < b.sequence;
    });

    for (const auto& it : items) {
        if (Sprite* s = it.sprite) {
            Quad q = spriteQuad(infoOf(s->sprite, *s), s->transform().localToWorld(), s->flipX,
                                s->flipY, view);
            if (cull && offScreen(q, sw, sh)) continue;
            q.color = s->color;
            q.mask = s->maskInteraction;
            if (q.mask != MaskMode::None) {
                const uint8_t bits = groups.bitOf(s->maskGroup);
                if (bits == 0) { // no mask of its group is shown
                    // Inside a mask that is not there nothing can show, so the sprite is skipped;
                    // outside it everything shows, so the sprite is drawn unmasked.
                    if (q.mask == MaskMode::VisibleInside) continue;
                    q.mask = MaskMode::None;
                }
                q.maskBits = bits;
            }
            list.quads.push_back(q);
            ++stats.sprites;
            continue;
        }
        Particles& p = *it.particles;
        // Looked up once for the whole component, since its particles share one picture.
        const assets::SpriteInfo* info = p.sprite.empty() ? nullptr : &infoOf(p.sprite, p);
        for (const auto& particle : p.particles()) {
            // Particles are upright squares. Their positions go straight to the view as world
            // positions, without the transform of the object.
            const float half = p.sizeAt(particle) / 2;
            const Vec2 c = particle.position;
            Quad q;
            const Vec2 corners[4] = {{c.x - half, c.y + half},
                                     {c.x + half, c.y + half},
                                     {c.x + half, c.y - half},
                                     {c.x - half, c.y - half}};
            for (int i = 0; i < 4; ++i)
                q.corners[i] = view({corners[i].x, corners[i].y, 0});
            if (info) {
                q.texture = info->page;
                q.uv[0] = {info->uv[0], info->uv[1]};
                q.uv[1] = {info->uv[2], info->uv[1]};
                q.uv[2] = {info->uv[2], info->uv[3]};
                q.uv[3] = {info->uv[0], info->uv[3]};
            } else {
                // With no sprite set, each particle is a plain square in its own colour.
                q.texture = kWhiteTexture;
                q.uv[0] = {0, 0};
                q.uv[1] = {1, 0};
                q.uv[2] = {1, 1};
                q.uv[3] = {0, 1};
            }
            q.color = p.colorAt(particle);
            if (q.color.a <= 0 || (cull && offScreen(q, sw, sh))) continue;
            list.quads.push_back(q);
            ++stats.particles;
        }
    }
}

} // namespace

// The order of the steps is the drawing order: world, then UI over it, then bars over both.
FillStats fill(Engine& engine, DrawList& list) {
    list.clear();
    FillStats stats;
    if (Camera* cam = mainCamera(engine)) list.clearColor = cam->background;
    const Vec2 o = worldToScreen(engine, {0, 0, 0});
    // Subtracting the mapped origin leaves pure steps. On an 800 x 600 screen with the default
    // view, o is (400, 300), ex is (60, 0) and ey is (0, -60), the minus turning y up into y down.
    const View view{o, worldToScreen(engine, {1, 0, 0}) - o, worldToScreen(engine, {0, 1, 0}) - o};
    const float sw = static_cast<float>(engine.screenWidth());
    const float sh = static_cast<float>(engine.screenHeight());

    std::vector<SpriteMask*> masks;
    std::vector<Item> items;
    size_t sequence = 0;
    for (auto* root : engine.roots())
        gather(*root, masks, items, sequence);
    appendWorld(engine, masks, items, view, true, sw, sh, list, stats);

    ui::layout(engine);
    ui::detail::appendDrawList(engine, list, stats);
    appendBars(viewport(engine), sw, sh, list);
    // Counts world, UI and bars together; mask shapes are in a list of their own.
    stats.quads = static_cast<int>(list.quads.size());
    return stats;
}

// Draws only the given objects and their children, scaled to fit the options' size limits. The
// returned frame tells which world rectangle the picture covers; it stays at its defaults when
// there is nothing to show. A root lying beneath another listed root would be gathered twice.
PartFrame fillPart(Engine& engine, const std::vector<GameObject*>& roots,
                   const PartOptions& options, DrawList& list) {
    list.clear();
    list.clearColor = options.background;
    FillStats stats;
    std::vector<SpriteMask*> masks;
    std::vector<Item> items;
    size_t sequence = 0;
    for (GameObject* root : roots)
        if (root) gather(*root, masks, items, sequence);
    // World units first (y up), then the picture's pixels once the bounds are known.
    const View world{{0, 0}, {1, 0}, {0, 1}};
    // Culling is off because there is no screen yet to cull against, so the two zero sizes go
    // unused.
    appendWorld(engine, masks, items, world, false, 0, 0, list, stats);
    PartFrame frame;
    if (list.quads.empty()) return frame;
    // Bounds come from the visible quads alone. A masked sprite counts with its full rectangle,
    // and mask shapes do not widen the picture.
    float x0 = list.quads[0].corners[0].x, x1 = x0, y0 = list.quads[0].corners[0].y, y1 = y0;
    for (const Quad& q : list.quads)
        for (const Vec2& c : q.corners) {
            x0 = std::min(x0, c.x);
            x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y);
            y1 = std::max(y1, c.y);
        }
    // The margin is a fraction of the longer side, added on all four sides: bounds of 4 x 2 with
    // margin 0.1 get a pad of 0.4 and become 4.8 x 2.8. A negative margin counts as 0.
    const float pad = std::max(0.0f, options.margin) * std::max(x1 - x0, y1 - y0);
    x0 -= pad;
    x1 += pad;
    y0 -= pad;
    y1 += pad;
    const float w = x1 - x0, h = y1 - y0;
    // Bounds with no area, or with NaN or infinity from a broken transform, would spoil the scale
    // below, so the result is an empty list and a default frame.
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
        list.clear();
        return frame;
    }
    // The smaller ratio lets both sides fit without stretching. For 4.8 x 2.8 in 256 x 256 that is
    // 53.33, giving a picture of 256 x 149.
    const float scale = std::min(static_cast<float>(std::max(1, options.maxWidth)) / w,
                                 static_cast<float>(std::max(1, options.maxHeight)) / h);
    // A very thin part may round to 0 pixels, hence the lower limit of 1.
    frame.width = std::max(1, static_cast<int>(std::lround(w * scale)));
    frame.height = std::max(1, static_cast<int>(std::lround(h * scale)));
    // The lower left corner in world units, then the size, margin included.
    frame.world[0] = x0;
    frame.world[1] = y0;
    frame.world[2] = w;
    frame.world[3] = h;
    // Moves the padded top left corner to pixel (0, 0) and turns y over, so the world's top edge
    // y1 becomes row 0.
    auto toPixels = [&](std::vector<Quad>& quads) {
        for (Quad& q : quads)
            for (Vec2& c : q.corners)
                c = {(c.x - x0) * scale, (y1 - c.y) * scale};
    };
    toPixels(list.quads);
    // Mask shapes need the same mapping, or the stencil would no longer line up with the sprites
    // it cuts.
    toPixels(list.maskShapes);
    frame.quads = static_cast<int>(list.quads.size());
    return frame;
}

} // namespace engine::draw
