/*
 * Finds which colliders touch and tells the components of both objects. A step refreshes the
 * records from the live transforms, takes fast dynamic bodies back to the first wall on their way,
 * tests movers against a grid of resting colliders and against each other, pushes dynamic bodies
 * out of walls, then delivers exits, enters and stays in that order. Contacts persist between
 * steps, which is how a new touch is told from a continuing or an ended one. A collider's slot,
 * its record and the grid's indexes depend on each other, so a change to the resting list must
 * mark the grid dirty.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/physics/geometry.h"

namespace engine::physics {

namespace {

std::function<int(const GameObject&)>& drawingOrderHook() {
    static std::function<int(const GameObject&)> hook;
    return hook;
}

// The order of the ids does not matter: (7, 3) and (3, 7) both give 3 in the upper half and 7 in
// the lower, so a pair has one contact whichever side found it.
uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

} // namespace

void setDrawingOrder(std::function<int(const GameObject&)> order) {
    drawingOrderHook() = std::move(order);
}
// Without a hook every object ranks 0, and the top collider is then decided by z and age.
int drawingOrderOf(const GameObject& object) {
    auto& hook = drawingOrderHook();
    return hook ? hook(object) : 0;
}

// What the physics last saw of one registered collider.
struct Record {
    Collider* c = nullptr;
    // Where to look for changes, cached so the per-step check of resting colliders is a few
    // loads and compares.
    const Transform* t = nullptr;
    const GameObject* owner = nullptr;
    // Points into the collider itself, so a changed radius or size is seen without a virtual call.
    // It is valid as long as the collider is, which is why the record must go first.
    const float* liveDims = nullptr; // the radius, or the size's x then y
    bool circle = true;
    Affine m;
    Vec2 offset;
    Vec2 dims;                          // radius, 0 for circles; size for boxes
    const GameObject* parent = nullptr; // movers: their parent last step, to see reparenting
    GameObject* body = nullptr;         // the object carrying its body; null: resting
    WorldShape s;
    // Together with hadLast this gives sweepBack the path of the last step; it is taken before the
    // shape is refreshed.
    Vec2 lastCentre; // movers: where the shape was at the step before
    bool hadLast = false;
    uint32_t stamp = 0; // query de-duplication
};

struct Contact {
    Collider* first = nullptr; // hears first: the side with a body, else the older
    Collider* second = nullptr;
    bool trigger = false;
    // Tells this contact from a later one of the same pair, so a report queued for a contact that
    // has ended is not delivered on behalf of its successor.
    uint32_t serial = 0;
    uint32_t step = 0; // last step that saw it touching
    // Set when the enter is delivered, not when the touch is found. A side that has not heard the
    // enter gets neither stay nor exit.
    bool heardFirst = false, heardSecond = false;
};

struct Report {
    Kind kind;
    uint64_t key;
    uint32_t serial;
    Ref<Collider> first, second;
    uint32_t firstId, secondId;
    bool toFirst = true, toSecond = true; // exits: only sides that heard the enter
    // Set before the handlers run, so that a remove called from one of them does not tell the same
    // exit twice.
    bool done = false;
};

// Resting colliders by grid cell, in compressed rows: cell k holds items[start[k]..start[k+1]).
struct Grid {
    // inv is cells per world unit, the inverse of the cell size.
    float x0 = 0, y0 = 0, inv = 1;
    int nx = 0, ny = 0;
    std::vector<uint32_t> start, items;
    std::vector<uint32_t> big; // colliders covering too many cells: tested on every query

    // Clamps both ends into the grid, so a box wholly outside lands on border cells; queryResting
    // turns such boxes away first. Needs at least one cell each way.
    void cellRange(const Aabb& b, int& i0, int& j0, int& i1, int& j1) const {
        i0 = std::clamp(int((b.x0 - x0) * inv), 0, nx - 1);
        j0 = std::clamp(int((b.y0 - y0) * inv), 0, ny - 1);
        i1 = std::clamp(int((b.x1 - x0) * inv), 0, nx - 1);
        j1 = std::clamp(int((b.y1 - y0) * inv), 0, ny - 1);
    }
};

struct Physics::Impl {
    std::vector<Record> resting, moving;
    std::unordered_map<uint64_t, Contact> contacts;
    std::vector<Report> batch;                // the step's reports while they are delivered
    std::vector<Report> exits, enters, stays; // kept between steps for their memory
    Grid grid;
    bool gridDirty = true;
    uint32_t stepCount = 0, serials = 0, stamp = 0;
    // Filled while the lists are walked and applied afterwards; the flag is true for a change from
    // resting to moving.
    std::vector<std::pair<Collider*, bool>> moves; // list changes found while refreshing
};

Physics::Physics(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    hook_ = engine_.addHook(Stage::Physics, [this] { step(); });
}

Physics::~Physics() { engine_.removeHook(hook_); }

Physics& physics() { return Engine::current().system<Physics>(); }

SALON_SYSTEM(Physics);

namespace {

// The search starts at the object itself and the nearest enabled body wins; a disabled one is
// passed over and the walk goes on upwards.
GameObject* findBody(const GameObject& o) {
    for (GameObject* p = const_cast<GameObject*>(&o); p; p = p->parent())
        if (auto* b = p->getComponent<Body>(); b && b->isActiveAndEnabled()) return p;
    return nullptr;
}

// Triggers are left out even on a dynamic body: walls stop solid shapes.
bool isDynamic(const Record& r) {
    if (!r.body || r.c->isTrigger || !r.s.valid) return false;
    const Body* b = r.body->getComponent<Body>();
    return b && b->dynamic;
}

bool blocks(const Record& r) { return r.s.valid && !r.c->isTrigger; }

const float* dimsOf(const Collider& c) {
    if (c.shape() == Collider::Shape::Circle) return &static_cast<const CircleCollider&>(c).radius;
    return &static_cast<const BoxCollider&>(c).size.x;
}

// The second value is read as the element after size.x, so this relies on x and y lying next to
// each other in Vec2. A circle has no second value to read.
Vec2 readDims(const Record& r) { return {r.liveDims[0], r.circle ? 0 : r.liveDims[1]}; }

bool sameMatrix(const Affine& a, const Affine& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Recomputes the world shape; logs a content fault once until it is mended.
void reshape(Engine& e, Record& r, bool& faultLogged) {
    Collider& c = *r.c;
    const bool circle = r.circle;
    std::string fault;
    if (circle && !(r.dims.x > 0 && std::isfinite(r.dims.x)))
        fault = "radius " + std::to_string(r.dims.x) + " is not above 0";
    else if (!circle &&
             !(r.dims.x > 0 && r.dims.y > 0 && std::isfinite(r.dims.x) && std::isfinite(r.dims.y)))
        fault = "size (" + std::to_string(r.dims.x) + ", " + std::to_string(r.dims.y) +
                ") is not above 0";
    else if (!std::isfinite(r.offset.x) || !std::isfinite(r.offset.y))
        fault = "offset is not a finite number";
    else if (!isFinite(r.m.c0) || !isFinite(r.m.c1) || !isFinite(r.m.c2) || !isFinite(r.m.t))
        fault = "its transform is not finite";
    if (!fault.empty()) {
        // A default shape is not valid, and the grid, the pair tests and the point and ray queries
        // all skip such shapes.
        r.s = WorldShape{};
        if (!faultLogged) e.reportContentError(&c, "", fault + "; it touches nothing");
        faultLogged = true;
        return;
    }
    // Clearing the flag once the values are good lets a later fault be logged again.
    faultLogged = false;
    r.s = circle ? circleShape(r.m, r.offset, r.dims.x) : boxShape(r.m, r.offset, r.dims);
}

// The per-step check of every resting collider: its world matrix and shape fields as last
// seen. Bitwise, so a NaN that stays is no change.
inline bool unchanged(const Record& r) {
    const Affine& m = r.t->localToWorld();
    return sameMatrix(m, r.m) && r.c->offset == r.offset && r.liveDims[0] == r.dims.x &&
           (r.circle || r.liveDims[1] == r.dims.y);
}

// Reads the collider's current state into the record; true when anything changed.
bool sync(Engine& e, Record& r, bool& faultLogged) {
    // In the usual case nothing moved and the shape is not recomputed. The result also tells
    // syncTransforms whether the grid is out of date.
    if (unchanged(r)) return false;
    r.m = r.t->localToWorld();
    r.offset = r.c->offset;
    r.dims = readDims(r);
    reshape(e, r, faultLogged);
    return true;
}

// Top first: drawing order, then nearer the camera (smaller z), then the newer collider.
struct TopFirst {
    bool operator()(const Collider* a, const Collider* b) const {
        const int oa = drawingOrderOf(a->gameObject()), ob = drawingOrderOf(b->gameObject());
        if (oa != ob) return oa > ob;
        const float za = a->transform().position().z, zb = b->transform().position().z;
        if (za != zb) return za < zb;
        // Ids differ between colliders, so equal order and depth still give one definite top.
        return a->id() > b->id();
    }
};

} // namespace

// ---- registration ----------------------------------------------------------------------

void Physics::add(Collider& c) {
    // A second add of a listed collider does nothing; otherwise it would have two records and one
    // slot.
    if (c.slot_ >= 0) return;
    Record r;
    r.c = &c;
    r.body = findBody(c.gameObject());
    r.t = &c.transform();
    r.owner = &c.gameObject();
    r.circle = c.shape() == Collider::Shape::Circle;
    r.liveDims = dimsOf(c);
    r.m = r.t->localToWorld();
    r.offset = c.offset;
    r.dims = readDims(r);
    r.parent = r.owner->parent();
    reshape(engine_, r, c.faultLogged_);
    // The list is chosen by the body found now; syncTransforms changes it later when bodies or
    // parents change.
    c.moving_ = r.body != nullptr;
    auto& list = c.moving_ ? impl_->moving : impl_->resting;
    c.slot_ = int(list.size());
    list.push_back(r);
    // The grid stores indexes into the resting list, so it must be rebuilt before the next query.
    if (!c.moving_) impl_->gridDirty = true;
}

// Removes by moving the last record into the gap: with five records, taking out slot 1 puts record
// 4 there and sets that collider's slot to 1. The order of the list is not kept, and grid indexes
// into it go stale, so callers mark the grid dirty.
void Physics::unlist(std::vector<Record>& list, Collider& c) {
    const size_t i = size_t(c.slot_);
    if (i + 1 != list.size()) {
        list[i] = list.back();
        list[i].c->slot_ = int(i);
    }
    list.pop_back();
    c.slot_ = -1;
}

// Unlike remove, this tells nobody: it serves the collider's destructor, when handlers can no
// longer be given the collider.
void Physics::forget(Collider& c) {
    if (c.slot_ < 0) return;
    unlist(c.moving_ ? impl_->moving : impl_->resting, c);
    if (!c.moving_) impl_->gridDirty = true;
    for (auto it = impl_->contacts.begin(); it != impl_->contacts.end();)
        if (it->second.first == &c || it->second.second == &c)
            it = impl_->contacts.erase(it);
        else
            ++it;
}

namespace {

// Copies all that delivery needs, so the contact may be erased right after. Both colliders must
// still exist, since their ids are read here.
Report exitReport(uint64_t key, const Contact& k) {
    Report r{k.trigger ? Kind::TriggerExit : Kind::CollisionExit,
             key,
             k.serial,
             k.first,
             k.second,
             k.first->id(),
             k.second->id()};
    r.toFirst = k.heardFirst;
    r.toSecond = k.heardSecond;
    return r;
}

void call(Engine& e, Component& c, Kind kind, Collider& other) {
    switch (kind) {
    case Kind::TriggerEnter:
        e.guarded(&c, "OnTriggerEnter", [&] { c.onTriggerEnter(other); });
        break;
    case Kind::TriggerStay:
        e.guarded(&c, "OnTriggerStay", [&] { c.onTriggerStay(other); });
        break;
    case Kind::TriggerExit:
        e.guarded(&c, "OnTriggerExit", [&] { c.onTriggerExit(other); });
        break;
    case Kind::CollisionEnter:
        e.guarded(&c, "OnCollisionEnter", [&] { c.onCollisionEnter(other); });
        break;
    case Kind::CollisionExit:
        e.guarded(&c, "OnCollisionExit", [&] { c.onCollisionExit(other); });
        break;
    }
}

// Every component of the receiver's object hears it, as long as the other side lives.
void tell(Engine& e, const Ref<Collider>& receiver, const Ref<Collider>& other, Kind kind) {
    Collider* r = receiver.get();
    if (!r || !other) return;
    // Handles, not pointers: a handler may destroy components of this object at once.
    const auto& list = r->gameObject().components();
    // Up to 16 components fit on the stack; a longer list takes one allocation.
    Handle few[16];
    std::vector<Handle> many;
    Handle* hs = few;
    if (list.size() > std::size(few)) {
        many.resize(list.size());
        hs = many.data();
    }
    // A stay is told every step of a contact; components with nothing to do on it are passed by.
    size_t n = 0;
    for (const auto& c : list)
        if (kind != Kind::TriggerStay || c->type().hasTriggerStay) hs[n++] = c->handle();
    for (size_t i = 0; i < n; ++i) {
        const Handle h = hs[i];
        // Gives null for a component that an earlier handler in this loop destroyed; the others
        // still hear the report.
        auto* c = static_cast<Component*>(handles::resolve(h));
        Collider* o = other.get();
        // An earlier handler may have destroyed the other side, and then there is nothing left to
        // hand to the remaining components.
        if (!o) return;
        if (c) call(e, *c, kind, *o);
    }
}

} // namespace

void Physics::remove(Collider& c) {
    if (c.slot_ < 0) return;
    // Unlisting and erasing contacts come before any handler is called. A handler that removes the
    // same collider again then finds slot -1 and returns, and no map iterator is live while
    // foreign code runs.
    unlist(c.moving_ ? impl_->moving : impl_->resting, c);
    if (!c.moving_) impl_->gridDirty = true;
    std::vector<Report> exits;
    for (auto it = impl_->contacts.begin(); it != impl_->contacts.end();) {
        if (it->second.first == &c || it->second.second == &c) {
            // A contact whose enter reached neither side ends silently.
            if (it->second.heardFirst || it->second.heardSecond)
                exits.push_back(exitReport(it->first, it->second));
            it = impl_->contacts.erase(it);
        } else {
            ++it;
        }
    }
    // Exits of the running batch that concern it are told now, while it still exists.
    for (auto& r : impl_->batch)
        if (!r.done && (r.kind == Kind::TriggerExit || r.kind == Kind::CollisionExit) &&
            (r.first.get() == &c || r.second.get() == &c)) {
            // The copy pushed next is told below; deliver, which may be running further up the
            // stack, skips the marked entry.
            r.done = true;
            exits.push_back(r);
        }
    // The map's order is unspecified; sorting by ids makes the order of reports repeatable.
    std::sort(exits.begin(), exits.end(), [](const Report& a, const Report& b) {
        return a.firstId != b.firstId ? a.firstId < b.firstId : a.secondId < b.secondId;
    });
    for (auto& r : exits) {
        if (r.toFirst) tell(engine_, r.first, r.second, r.kind);
        if (r.toSecond) tell(engine_, r.second, r.first, r.kind);
    }
}

// ---- refresh and broad phase -------------------------------------------------------------

void Physics::syncTransforms() {
    Impl& m = *impl_;
    m.moves.clear();
    const bool rebody = bodiesDirty_;
    // bodiesChanged asks for one full new search for bodies; between such requests just changed or
    // reparented colliders are looked at again.
    bodiesDirty_ = false;
    // A resting collider that changed may have moved under a body: look again then.
    const size_t n = m.resting.size();
    for (size_t i = 0; i < n; ++i) {
        // The check waits on memory of other objects: ask for it a few colliders ahead.
        if (i + 6 < n) {
            __builtin_prefetch(m.resting[i + 6].t);
            __builtin_prefetch(m.resting[i + 6].c);
        }
        Record& r = m.resting[i];
        const bool changed = sync(engine_, r, r.c->faultLogged_);
        if (changed) m.gridDirty = true;
        if (rebody || changed) {
            r.body = findBody(*r.owner);
            // Moving the record now would reorder the list under this loop, so the change is noted
            // and made below.
            if (r.body) m.moves.emplace_back(r.c, true);
        }
    }
    for (auto& r : m.moving) {
        const GameObject* parent = r.parent;
        // Read before sync overwrites the shape: this is where the mover stood at the last step. A
        // shape that was faulty then gives no path to sweep.
        r.hadLast = r.s.valid;
        r.lastCentre = r.s.centre;
        sync(engine_, r, r.c->faultLogged_);
        r.parent = r.owner->parent();
        // A new parent may bring another body or none, even when no body was switched on or off.
        if (rebody || parent != r.parent) {
            r.body = findBody(r.c->gameObject());
            if (!r.body) m.moves.emplace_back(r.c, false);
        }
    }
    for (auto [c, toMoving] : m.moves) {
        auto& from = toMoving ? m.resting : m.moving;
        // The slot is looked up for each entry, because an earlier unlist may have moved this
        // record. The copy is taken before unlist overwrites or drops it.
        Record r = from[size_t(c->slot_)];
        unlist(from, *c);
        c->moving_ = toMoving;
        auto& to = toMoving ? m.moving : m.resting;
        c->slot_ = int(to.size());
        to.push_back(r);
        // Set in both directions, as the resting list gains or loses a record either way.
        m.gridDirty = true;
    }
    if (m.gridDirty) rebuildGrid();
}

void Physics::rebuildGrid() {
    Impl& m = *impl_;
    Grid& g = m.grid;
    m.gridDirty = false;
    ++stats_.gridRebuilds;
    g.items.clear();
    g.big.clear();
    g.start.assign(1, 0);
    // Zero columns mean an empty grid; queryResting returns on it at once.
    g.nx = g.ny = 0;
    // Starts inside out, so the first valid box replaces all four sides.
    Aabb all{1e30f, 1e30f, -1e30f, -1e30f};
    std::vector<float> sizes;
    for (auto& r : m.resting) {
        // Faulty colliders enter neither the cells nor the big list, so no grid query sees them.
        if (!r.s.valid) continue;
        all.x0 = std::min(all.x0, r.s.box.x0);
        all.y0 = std::min(all.y0, r.s.box.y0);
        all.x1 = std::max(all.x1, r.s.box.x1);
        all.y1 = std::max(all.y1, r.s.box.y1);
        sizes.push_back(std::max(r.s.box.x1 - r.s.box.x0, r.s.box.y1 - r.s.box.y0));
    }
    if (sizes.empty()) return;
    // Cells about the size of a typical collider, so a query touches a handful of cells.
    std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
    constexpr int kMaxCells = 128;
    const float extent = std::max(all.x1 - all.x0, all.y1 - all.y0);
    // The median size, but large enough for 128 cells to span the longer side. Sizes 1, 1, 2, 2
    // and 40 over an extent of 100 give max(2, 0.78) = 2, so one large floor does not coarsen the
    // grid.
    float cell = std::max({sizes[sizes.size() / 2], extent / kMaxCells, 1e-4f});
    g.x0 = all.x0;
    g.y0 = all.y0;
    g.inv = 1 / cell;
    // The added cell takes in the far edge: an extent of 100 with cells of 2 gives 51 columns. At
    // the cap, cellRange puts the far edge in the last one.
    g.nx = std::clamp(int((all.x1 - all.x0) * g.inv) + 1, 1, kMaxCells);
    g.ny = std::clamp(int((all.y1 - all.y0) * g.inv) + 1, 1, kMaxCells);
    g.start.assign(size_t(g.nx * g.ny + 1), 0);
    constexpr int kBigCells = 16;
    // Used for both the counting and the filling pass, which must visit the same cells or the rows
    // would overrun each other.
    auto each = [&](auto&& fn) {
        for (uint32_t k = 0; k < m.resting.size(); ++k) {
            const Record& r = m.resting[k];
            if (!r.s.valid) continue;
            int i0, j0, i1, j1;
            g.cellRange(r.s.box, i0, j0, i1, j1);
            // A collider over 4 by 4 cells is still entered in each of them; one over 5 by 4 goes
            // to the big list.
            if ((i1 - i0 + 1) * (j1 - j0 + 1) > kBigCells) {
                fn(-1, k);
                continue;
            }
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                    fn(j * g.nx + i, k);
        }
    };
    // Counts are kept one place ahead so that the running sum turns them into row starts: counts
    // 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
    each([&](int cellIndex, uint32_t k) {
        if (cellIndex < 0)
            g.big.push_back(k);
        else
            ++g.start[size_t(cellIndex) + 1];
    });
    for (size_t i = 1; i < g.start.size(); ++i)
        g.start[i] += g.start[i - 1];
    g.items.resize(g.start.back());
    // A write position for each cell, separate from start, which must keep the row bounds for
    // queries.
    std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
    each([&](int cellIndex, uint32_t k) {
        if (cellIndex >= 0) g.items[fill[size_t(cellIndex)]++] = k;
    });
}

// Gives fn the candidates near the box, each once, not proven overlaps: big colliders come
// whatever their place, and cell neighbours may lie apart. fn gets references into the resting
// list and must not change it.
template <class F> void Physics::queryResting(const Aabb& box, F&& fn) {
    Impl& m = *impl_;
    const Grid& g = m.grid;
    if (g.nx == 0) return;
    const uint32_t stamp = ++m.stamp;
    for (uint32_t k : g.big)
        fn(m.resting[k]);
    // Without this test the clamp in cellRange would send a far-off box to the border cells.
    if (box.x1 < g.x0 || box.y1 < g.y0 || box.x0 > g.x0 + float(g.nx) / g.inv ||
        box.y0 > g.y0 + float(g.ny) / g.inv)
        return;
    int i0, j0, i1, j1;
    g.cellRange(box, i0, j0, i1, j1);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const size_t cell = size_t(j * g.nx + i);
            for (uint32_t p = g.start[cell]; p < g.start[cell + 1]; ++p) {
                Record& r = m.resting[g.items[p]];
                // A collider spanning several cells turns up in each; the stamp of this query lets
                // it through the first time.
                if (r.stamp == stamp) continue;
                r.stamp = stamp;
                fn(r);
            }
        }
}

// ---- the step ------------------------------------------------------------------------------

// A dynamic body that moved further than its reach since the last step goes back to the
// first place along the way where it met a resting solid, so the overlap is seen there.
void Physics::sweepBack(Record& a) {
    if (!a.hadLast) return;
    const Vec2 moved = a.s.centre - a.lastCentre;
    const float step = reach(a.s);
    const float len = moved.length();
    // Written as negations so that a NaN also ends here. A move within the reach needs no search,
    // as the normal overlap test sees the wall.
    if (!(step > 0) || !(len > step) || !std::isfinite(len)) return;
    // Steps no longer than the reach, up to 4096 of them: a move of 3 with a reach of 0.5 gives n
    // = 6 and tests at 0.5, 1, 1.5, 2 and 2.5. The end point is left to the pair tests.
    const int n = std::min(4096, static_cast<int>(std::ceil(len / step)));
    for (int i = 1; i < n; ++i) {
        // An offset from the present place, not from the old one: for a move of (3, 0) and n = 6
        // the first test lies at (-2.5, 0).
        const Vec2 back = moved * (static_cast<float>(i) / static_cast<float>(n)) - moved;
        const WorldShape there = translated(a.s, back);
        bool met = false;
        queryResting(there.box, [&](Record& b) {
            if (!met && blocks(b) && there.box.overlaps(b.s.box) && overlaps(there, b.s))
                met = true;
        });
        if (!met) continue;
        // The object carrying the body is moved, which may be an ancestor of the collider's own,
        // so the whole thing goes back together.
        a.body->transform().setPosition(a.body->transform().position() + Vec3(back, 0));
        // Refreshes the record at once, so the pair tests of this step find the overlap with the
        // wall.
        sync(engine_, a, a.c->faultLogged_);
        return;
    }
}

// Pushes a dynamic body out of the resting solids it overlaps.
void Physics::pushOut(Record& a) {
    Vec2 total{0, 0};
    WorldShape s = a.s;
    // A corner between two walls takes a push from each; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        Vec2 push{0, 0};
        queryResting(s.box, [&](Record& b) {
            // Takes the first push found and ignores the rest of this round: a second one worked
            // out from the old place could overshoot. The next round asks again from the moved
            // shape.
            if (push.x != 0 || push.y != 0 || !blocks(b) || !s.box.overlaps(b.s.box)) return;
            push = separation(s, b.s);
        });
        if (push.x == 0 && push.y == 0) break;
        // The rounds work on a copy of the shape; the transform is written once, with the sum.
        s = translated(s, push);
        total = total + push;
    }
    if (total.x == 0 && total.y == 0) return;
    a.body->transform().setPosition(a.body->transform().position() + Vec3(total, 0));
    sync(engine_, a, a.c->faultLogged_);
}

void Physics::step() {
    Impl& m = *impl_;
    // Must come first: the sweep and all tests below read the recorded shapes and the grid.
    syncTransforms();
    for (auto& r : m.moving)
        if (isDynamic(r)) sweepBack(r);
    // Contacts touched from here on carry this number; those left with an older one have ended.
    const uint32_t now = ++m.stepCount;
    stats_.pairTests = 0;
    auto& exits = m.exits;
    auto& enters = m.enters;
    auto& stays = m.stays;
    exits.clear();
    enters.clear();
    stays.clear();

    auto touch = [&](Record& a, Record& b) {
        // a hears first: it carries a body (b may too, then the older one).
        Collider* first = a.c;
        Collider* second = b.c;
        if (b.body && second->id() < first->id()) std::swap(first, second);
        const bool trigger = first->isTrigger || second->isTrigger;
        const uint64_t key = pairKey(first->id(), second->id());
        auto [it, fresh] = m.contacts.try_emplace(key);
        Contact& k = it->second;
        if (!fresh && k.trigger != trigger) { // switched between trigger and solid: start over
            exits.push_back(exitReport(key, k));
            // The exit has been copied, so the entry can be overwritten below as a new contact,
            // with a new serial and nobody having heard of it.
            fresh = true;
        }
        if (fresh) {
            k = Contact{first, second, trigger, ++m.serials, now};
            enters.push_back(Report{trigger ? Kind::TriggerEnter : Kind::CollisionEnter, key,
                                    k.serial, first, second, first->id(), second->id()});
            // A contact gets no stay in the step that reports its enter.
            return;
        }
        k.step = now;
        if (trigger)
            stays.push_back(Report{Kind::TriggerStay, key, k.serial, k.first, k.second,
                                   k.first->id(), k.second->id()});
    };

    for (size_t i = 0; i < m.moving.size(); ++i) {
        Record& a = m.moving[i];
        if (!a.s.valid) continue;
        queryResting(a.s.box, [&](Record& b) {
            // Cheap box test first; it also drops the big colliders and cell neighbours that are
            // not near.
            if (!a.s.box.overlaps(b.s.box)) return;
            ++stats_.pairTests;
            if (overlaps(a.s, b.s)) touch(a, b);
        });
        // Starting after i tests each pair of movers once and none against itself.
        for (size_t j = i + 1; j < m.moving.size(); ++j) {
            Record& b = m.moving[j];
            // Colliders carried by the same body are parts of one thing and do not touch each
            // other.
            if (!b.s.valid || a.body == b.body || !a.s.box.overlaps(b.s.box)) continue;
            ++stats_.pairTests;
            if (overlaps(a.s, b.s)) touch(a, b);
        }
    }
    // The contacts stand as found; then the walls stop the dynamic bodies.
    for (auto& r : m.moving)
        if (isDynamic(r)) pushOut(r);
    // Whatever was not seen this step is over, whether it moved apart or its shape turned faulty.
    for (auto it = m.contacts.begin(); it != m.contacts.end();) {
        if (it->second.step != now) {
            exits.push_back(exitReport(it->first, it->second));
            it = m.contacts.erase(it);
        } else {
            ++it;
        }
    }
    stats_.moving = int(m.moving.size());
    stats_.resting = int(m.resting.size());
    stats_.contacts = int(m.contacts.size());
    if (exits.empty() && enters.empty() && stays.empty()) return;

    auto byPair = [](const Report& a, const Report& b) {
        return a.firstId != b.firstId ? a.firstId < b.firstId : a.secondId < b.secondId;
    };
    std::sort(exits.begin(), exits.end(), byPair);
    std::sort(enters.begin(), enters.end(), byPair);
    std::sort(stays.begin(), stays.end(), byPair);
    // Exits go first, so a pair that switched between trigger and solid hears the old contact end
    // before the new one begins.
    m.batch.assign(exits.begin(), exits.end());
    m.batch.insert(m.batch.end(), enters.begin(), enters.end());
    m.batch.insert(m.batch.end(), stays.begin(), stays.end());
    deliver();
}

void Physics::deliver() {
    Impl& m = *impl_;
    // Indexes, not references: a handler that enables colliders never adds to the batch, but
    // a nested remove marks entries done.
    for (size_t i = 0; i < m.batch.size(); ++i) {
        // A copy, since the handlers called below may mark entries of the batch.
        Report r = m.batch[i];
        if (r.done) continue;
        m.batch[i].done = true;
        if (r.kind == Kind::TriggerExit || r.kind == Kind::CollisionExit) {
            // Uses the report alone, as the contact has already been erased or replaced.
            if (r.toFirst) tell(engine_, r.first, r.second, r.kind);
            if (r.toSecond) tell(engine_, r.second, r.first, r.kind);
            continue;
        }
        const bool enter = r.kind != Kind::TriggerStay;
        // Looked up again before each side, because a handler may have ended the contact
        // meanwhile; a pointer kept across the call could dangle. The serial rejects a newer
        // contact of the same pair.
        auto live = [&]() -> Contact* {
            auto it = m.contacts.find(r.key);
            return it != m.contacts.end() && it->second.serial == r.serial ? &it->second : nullptr;
        };
        if (Contact* k = live()) {
            // Set before the call: if the handler disables a collider here, remove sees that the
            // first side heard the enter and sends it the exit, while the second side hears
            // neither.
            if (enter) k->heardFirst = true;
            if (enter || k->heardFirst) tell(engine_, r.first, r.second, r.kind);
        }
        if (Contact* k = live()) {
            if (enter) k->heardSecond = true;
            if (enter || k->heardSecond) tell(engine_, r.second, r.first, r.kind);
        }
    }
    m.batch.clear();
}

// ---- queries -------------------------------------------------------------------------------

std::vector<Collider*> Physics::collidersAt(Vec2 world) {
    // Colliders may have come or gone since the last step, leaving stale indexes in the grid. The
    // shapes themselves stay as last recorded.
    if (impl_->gridDirty) rebuildGrid();
    std::vector<Collider*> out;
    queryResting(Aabb{world.x, world.y, world.x, world.y}, [&](Record& r) {
        if (containsPoint(r.s, world)) out.push_back(r.c);
    });
    for (auto& r : impl_->moving)
        if (containsPoint(r.s, world)) out.push_back(r.c);
    std::sort(out.begin(), out.end(), TopFirst{});
    return out;
}

Collider* Physics::colliderAt(Vec2 world) {
    if (impl_->gridDirty) rebuildGrid();
    Collider* top = nullptr;
    TopFirst above;
    auto consider = [&](Record& r) {
        // Keeps the best so far by the same order that collidersAt sorts by, so the result is that
        // list's first entry without building the list.
        if (containsPoint(r.s, world) && (!top || above(r.c, top))) top = r.c;
    };
    queryResting(Aabb{world.x, world.y, world.x, world.y}, consider);
    for (auto& r : impl_->moving)
        consider(r);
    return top;
}

std::vector<RayHit> Physics::raycast(Vec2 origin, Vec2 direction, float maxDistance) {
    const float len = direction.length();
    // With no usable direction the ray shrinks to its origin: the colliders there are returned top
    // first at distance 0.
    if (!(len > 0) || !std::isfinite(len)) {
        std::vector<RayHit> out;
        for (Collider* c : collidersAt(origin))
            out.push_back({c, origin, 0});
        return out;
    }
    if (impl_->gridDirty) rebuildGrid();
    const Vec2 d = direction / len;
    std::vector<RayHit> out;
    auto consider = [&](Record& r) {
        // Negative means a miss. A ray starting inside a collider hits it at distance 0, at the
        // origin itself.
        const float t = rayDistance(r.s, origin, d);
        if (t >= 0 && t <= maxDistance) out.push_back({r.c, origin + d * t, t});
    };
    // Walks the whole list instead of the grid, so the cost grows with the number of colliders.
    for (auto& r : impl_->resting)
        consider(r);
    for (auto& r : impl_->moving)
        consider(r);
    std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        // Equal distances are common when the origin lies inside several colliders, all at 0; the
        // top one then comes first.
        return TopFirst{}(a.collider, b.collider);
    });
    return out;
}

// Answers from the last step's contacts, less those removed since, with the two sides in either
// order. A contact counts even before its enter has been delivered.
bool Physics::inContact(const Collider& a, const Collider& b) const {
    auto it = impl_->contacts.find(pairKey(a.id(), b.id()));
    return it != impl_->contacts.end();
}

} // namespace engine::physics
