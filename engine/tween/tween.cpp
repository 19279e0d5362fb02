/*
 * Runs tweens: values of game objects, components or callbacks that move from a start to an end
 * over time. The makers at the bottom append an entry to three parallel arrays and return a Tween
 * handle, whose setters find the entry again by slot and generation. Once a frame a hook runs
 * advance, which takes an entry through prepare, begin, valueAt and write, and at last finish.
 * Ended entries are only marked dead and are removed by compact at the start and end of advance,
 * so indices hold still while callbacks run. Options such as from, relative and shortest are read
 * when the tween prepares or begins, so they must be set before that.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace engine::tween {

namespace {

// Selects how read and write reach the value. Jump and LocalJump use the same positions as
// Position and LocalPosition; their arc is added in valueAt.
enum class Kind : uint8_t {
    Position,
    LocalPosition,
    LocalScale,
    LocalEuler,
    Jump,
    LocalJump,
    Shake,
    Accessor,
    Custom,
    Value,
};

// Ends of passes land on frame boundaries up to float rounding of the frame time (in passes).
constexpr double kEndSlack = 1e-6;

// Packs both halves of a handle into one sortable number: index 5 with generation 2 becomes
// 0x0000000500000002.
uint64_t key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

// splitmix64: the shake's per-swing directions, derived from one seed drawn when the shake
// is made, so a frame costs no draws from the engine's source and the path is repeatable.
uint64_t nextBits(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// Keeps the top 24 bits, as many as a float holds exactly, so the result is at least 0 and stays
// below 1.
float unit(uint64_t& s) { return static_cast<float>(nextBits(s) >> 40) * (1.0f / 16777216.0f); }

// An object without a parent has its local position as its world position.
Vec3 worldPos(GameObject& o) {
    const Vec3 lp = o.transform().localPosition();
    GameObject* p = o.parent();
    return p ? p->transform().localToWorld().apply(lp) : lp;
}

// Brings an angle into -180..180: 270 becomes -90, and -270 becomes 90. fmod keeps the sign, hence
// the two corrections.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

} // namespace

// items, extra and cold always have the same length, and index i means the same tween in all
// three. Code that adds, moves or drops an entry must do so in all of them and keep the index in
// slots right.
struct Tweens::Impl {
    enum Flag : uint8_t {
        Dead = 1,
        Prepared = 2, // the from-form jump is done
        Begun = 4,    // the delay is over and the start value known
        Unscaled = 8,
        Snap = 16,
        Yoyo = 32,
    };
    // What every frame of a running tween reads, in one cache line. Creation order is kept,
    // so a later tween on the same value writes last.
    struct Item {
        Handle object;
        // 2.25 means a quarter of the way through the third pass.
        double passes = 0; // passes played so far, fractions included
        Vec3 start, end;
        float perSecond = 0; // 1 / duration; 0 for a zero-length tween
        float overshoot = kBackOvershoot;
        // Number of passes to play; -1 repeats endlessly. Tween::loops turns 0 into 1, so 0 is not
        // stored.
        int32_t loops = 1;
        // Only compared for equality with the present frame, so the cut to 32 bits does no harm.
        uint32_t bornFrame = 0; // low bits of the frame count
        Kind kind = Kind::Value;
        uint8_t axes = XYZ;
        uint8_t ease = static_cast<uint8_t>(kDefaultEase);
        uint8_t flags = 0;
        bool has(Flag f) const { return flags & f; }
        void set(Flag f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
    };
    // What jumps, shakes and accessor tweens read as well.
    struct Extra {
        Handle target; // the component of an accessor tween
        Getter get = nullptr;
        Setter set = nullptr;
        float power = 0; // jump height or shake strength
        float randomness = 0;
        int count = 1; // jump arcs or shake swings
        bool fadeOut = false;
        uint64_t seed = 0;
        int swing = -1; // the shake's present swing and its ends
        Vec3 swingFrom, swingTo;
    };
    // What only creation, the delay, completion and custom values touch.
    struct Cold {
        // Way back from the entry to its slot, needed when the entry moves or is released.
        uint32_t slot = 0;
        // The value as the caller passed it. It becomes the end, the start of a from tween, or an
        // offset to the current value if the tween is relative.
        Vec3 given;
        float duration = 0, delayLeft = 0;
        // Only the pointer is kept, so the text must outlive the tween; the makers here pass
        // literals.
        const char* name = "";
        // startKnown stops begin from reading the start again after prepare or value has set it.
        bool startKnown = false, isFrom = false, isRelative = false, shortestWay = false;
        std::function<void()> done;
        std::string method;
        std::function<Vec3()> get;
        std::function<void(Vec3)> set;
        std::function<void(float)> apply;
    };
    // Gives handles a number that stays the same while compact moves the entry. The generation
    // tells apart successive tweens that use the same slot.
    struct Slot {
        uint32_t generation = 1;
        uint32_t index = 0;
        bool used = false;
    };

    explicit Impl(Engine& e) : engine(e) { slots.emplace_back(); } // slot 0 is never used

    Engine& engine;
    std::vector<Item> items;
    std::vector<Extra> extra;
    std::vector<Cold> cold;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    // Object and method pairs already reported as missing, so a tween that is made again and again
    // reports its missing callback once.
    std::set<std::pair<uint64_t, std::string>> reportedMissing;
    // Dead entries still in the arrays; running subtracts them and compact resets the count.
    size_t dead = 0;

    void bad(const GameObject* o, const char* kind, const std::string& what) {
        engine.reportContentError(nullptr, "",
                                  "object " + (o ? o->path() : std::string("?")) + ", tween " +
                                      kind + ": " + what);
    }

    // Index of the live tween, or -1. A handle from before a release fails on the used flag, or on
    // the generation once the slot has a new owner.
    int find(uint32_t slot, uint32_t gen) const {
        if (slot == 0 || slot >= slots.size()) return -1;
        const Slot& s = slots[slot];
        if (!s.used || s.generation != gen) return -1;
        return static_cast<int>(s.index);
    }
    int indexOf(const Tween& t) const { return find(t.slot_, t.gen_); }

    // Appends a tween with default options and returns its handle. A bad end or duration is
    // reported before anything is allocated, and the empty handle returned then makes later setter
    // calls do nothing. Kinds that need more, such as getters or a jump height, are completed by
    // their maker right after this call.
    Tween make(Tweens* self, GameObject& o, Component* target, Kind kind, Vec3 end, uint8_t axes,
               float duration, const char* name) {
        if (!isFinite(end)) {
            bad(&o, name, "end value is not a finite number");
            return {};
        }
        if (!isFinite(duration)) {
            bad(&o, name, "duration is not a finite number");
            return {};
        }
        uint32_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& s = slots[slot];
        s.used = true;
        s.index = static_cast<uint32_t>(items.size());
        Item& it = items.emplace_back();
        Extra& ex = extra.emplace_back();
        Cold& c = cold.emplace_back();
        it.object = o.handle();
        it.kind = kind;
        it.axes = axes;
        // A duration of zero or less gives 0, which advance takes as the sign to finish as soon as
        // the delay is over.
        it.perSecond = duration > 0 ? 1 / duration : 0;
        it.bornFrame = static_cast<uint32_t>(engine.time().frame);
        ex.target = target ? target->handle() : o.handle();
        c.slot = slot;
        c.given = end;
        c.duration = duration;
        c.name = name;
        return Tween(self, slot, s.generation);
    }

    // Ends a tween without a final write or callback. The entry keeps its place until compact, so
    // loops over the indices may go on; a second call for the same entry does nothing.
    void release(size_t i) {
        Item& it = items[i];
        if (it.has(Dead)) return;
        it.set(Dead, true);
        ++dead;
        Slot& s = slots[cold[i].slot];
        s.used = false;
        // Makes the handles given out so far stale before the slot can be used again.
        ++s.generation;
        freeSlots.push_back(cold[i].slot);
    }

    // Drops ended tweens, keeping the order of the others.
    void compact() {
        if (dead == 0) return;
        size_t w = 0;
        for (size_t r = 0; r < items.size(); ++r) {
            if (items[r].has(Dead)) continue;
            if (w != r) {
                items[w] = items[r];
                extra[w] = extra[r];
                cold[w] = std::move(cold[r]);
                // The slot has to follow the entry to its new index, or handles would reach a
                // different tween.
                slots[cold[w].slot].index = static_cast<uint32_t>(w);
            }
            ++w;
        }
        items.resize(w);
        extra.resize(w);
        cold.resize(w);
        dead = 0;
    }

    // The live target, or null when it is gone or about to be.
    GameObject* objectOf(size_t i, Component*& comp) const {
        // A tween whose object is destroyed or about to be has no target, and an accessor tween
        // also needs its component alive. comp is set only for accessor tweens.
        const Item& it = items[i];
        auto* o = static_cast<GameObject*>(handles::resolve(it.object));
        if (!o || o->destroyPending()) return nullptr;
        comp = nullptr;
        if (it.kind == Kind::Accessor) {
            comp = static_cast<Component*>(handles::resolve(extra[i].target));
            if (!comp) return nullptr;
        }
        return o;
    }

    // Current value in the same space that write uses for the kind: world for Position and Jump,
    // local for the other transform kinds.
    Vec3 read(size_t i, GameObject& o, Component* c) const {
        switch (items[i].kind) {
        case Kind::Position:
        case Kind::Jump:
            return worldPos(o);
        case Kind::LocalPosition:
        case Kind::LocalJump:
        case Kind::Shake:
            return o.transform().localPosition();
        case Kind::LocalScale:
            return o.transform().localScale();
        case Kind::LocalEuler:
            return o.transform().localEulerAngles();
        case Kind::Accessor:
            return extra[i].get(*c);
        case Kind::Custom:
            return cold[i].get();
        case Kind::Value:
            // There is nothing to read back from a plain value; value stored the start when it
            // made the tween.
            return items[i].start;
        }
        return {};
    }

    // Stores v in the target, leaving axes outside the mask at their current value. Value tweens
    // use x alone and need no mask.
    [[gnu::always_inline]] void write(size_t i, GameObject& o, Component* c, Vec3 v) {
        const Item& it = items[i];
        if (it.kind == Kind::Value) {
            cold[i].apply(it.has(Snap) ? std::round(v.x) : v.x);
            return;
        }
        // Rounds before the merge, so axes the tween does not drive are not rounded.
        if (it.has(Snap)) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
        Transform& t = o.transform();
        // Reads the masked-out axes afresh at the time of writing, so other code or another tween
        // can move them meanwhile.
        auto merge = [&](Vec3 cur) {
            if (!(it.axes & X)) v.x = cur.x;
            if (!(it.axes & Y)) v.y = cur.y;
            if (!(it.axes & Z)) v.z = cur.z;
        };
        const bool all = it.axes == XYZ;
        switch (it.kind) {
        case Kind::Position:
        case Kind::Jump:
            if (GameObject* parent = o.parent()) {
                // The tween works in world space but the transform stores local positions. The
                // merge has to happen in world space, before the inverse, because one world axis
                // may depend on several local ones under a rotated parent.
                const Affine& toWorld = parent->transform().localToWorld();
                if (!all) merge(toWorld.apply(t.localPosition()));
                t.setLocalPosition(toWorld.inverse().apply(v));
            } else {
                if (!all) merge(t.localPosition());
                t.setLocalPosition(v);
            }
            break;
        case Kind::LocalPosition:
        case Kind::LocalJump:
        case Kind::Shake:
            if (!all) merge(t.localPosition());
            t.setLocalPosition(v);
            break;
        case Kind::LocalScale:
            if (!all) merge(t.localScale());
            t.setLocalScale(v);
            break;
        case Kind::LocalEuler:
            if (!all) merge(t.localEulerAngles());
            t.setLocalEulerAngles(v);
            break;
        case Kind::Accessor:
            if (!all) merge(extra[i].get(*c));
            extra[i].set(*c, v);
            break;
        case Kind::Custom:
            if (!all) merge(cold[i].get());
            cold[i].set(v);
            break;
        case Kind::Value:
            break;
        }
    }

    // Swing point j of a shake: 0 and the last are the start itself. Point j lies on the
    // far side of point j - 1 (half a turn on), off that line by up to the randomness.
    static Vec3 swingPoint(const Extra& ex, int j) {
        const int n = ex.count;
        if (j <= 0 || j >= n) return {};
        uint64_t base = ex.seed, mine = ex.seed ^ (uint64_t(j) * 0xD1B54A32D192ED03ull);
        // base is a copy of the seed, so its draw gives the same main direction for all j; mine
        // differs per j and gives the deviation. With a main direction of 30 and randomness 0,
        // points 1, 2 and 3 lie at 30, 210 and 390 degrees.
        const float angle = unit(base) * 360.0f + 180.0f * static_cast<float>(j - 1) +
                            (unit(mine) * 2 - 1) * ex.randomness;
        // With fadeOut and 10 swings, point 5 has half the strength and point 9 a tenth.
        const float amp =
            ex.power * (ex.fadeOut ? 1 - static_cast<float>(j) / static_cast<float>(n) : 1);
        return {std::cos(angle * kDeg2Rad) * amp, std::sin(angle * kDeg2Rad) * amp, 0};
    }

    // Shake offset at eased progress e: straight lines between the swing points.
    static Vec3 shakeOffset(Extra& ex, float e) {
        const int n = ex.count;
        const float pos = e * static_cast<float>(n);
        // With 10 swings, e = 0.37 gives pos 3.7: swing 3, seven tenths along. At e = 1 the clamp
        // picks swing 9 with f = 1, its end. Curves that leave 0..1 are held at the first or last
        // point.
        int k = pos > 0 ? static_cast<int>(pos) : 0;
        if (k > n - 1) k = n - 1;
        float f = pos - static_cast<float>(k);
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        // The end points are computed only when the swing changes. A new shake has swing -1 and a
        // default swingTo, the same value as swing point 0, so starting at swing 0 takes the first
        // branch correctly.
        if (ex.swing != k) {
            // The end of one swing is the start of the next (the other way round on a yoyo's
            // way back).
            if (k == ex.swing + 1) {
                ex.swingFrom = ex.swingTo;
                ex.swingTo = swingPoint(ex, k + 1);
            } else if (k == ex.swing - 1) {
                ex.swingTo = ex.swingFrom;
                ex.swingFrom = swingPoint(ex, k);
            } else {
                ex.swingFrom = swingPoint(ex, k);
                ex.swingTo = swingPoint(ex, k + 1);
            }
            ex.swing = k;
        }
        return ex.swingFrom + (ex.swingTo - ex.swingFrom) * f;
    }

    // Inlined into the frame loop: the call overhead was a third of a simple tween's cost.
    [[gnu::always_inline]] Vec3 valueAt(size_t i, float p) {
        // Value at progress p of one pass, before snapping and axis masking. On a yoyo's way back
        // advance has already turned p round.
        const Item& it = items[i];
        // The default and linear curves inline: they are most of what runs.
        float e;
        if (it.ease == static_cast<uint8_t>(Ease::OutQuad))
            e = p * (2 - p);
        else if (it.ease == static_cast<uint8_t>(Ease::Linear))
            e = p;
        else
            e = evaluate(static_cast<Ease>(it.ease), p, it.overshoot);
        if (it.kind == Kind::Shake) return it.start + shakeOffset(extra[i], e);
        Vec3 v = it.start + (it.end - it.start) * e;
        if (it.kind == Kind::Jump || it.kind == Kind::LocalJump) {
            const Extra& ex = extra[i];
            // The straight way is split into count equal arcs. With 2 arcs, e = 0.25 gives s = 0.5
            // and f = 0.5, where 4 * f * (1 - f) is 1 and the object is the full power above the
            // line. At e = 0 and e = 1, f stays 0, so the jump touches both ends.
            const float s = e * static_cast<float>(ex.count);
            float f = 0;
            if (e > 0 && e < 1) f = s - static_cast<float>(static_cast<int>(s));
            v.y += ex.power * 4 * f * (1 - f);
        }
        return v;
    }

    // Shakes and the punch curve come back to where they began, so they rest on the start whatever
    // atEnd says.
    Vec3 finalValue(size_t i, bool atEnd) const {
        const Item& it = items[i];
        if (!atEnd || it.kind == Kind::Shake || static_cast<Ease>(it.ease) == Ease::Punch)
            return it.start;
        return it.end;
    }

    // Runs once, before the delay counts down, so a from tween already shows its start value while
    // it waits.
    void prepare(size_t i, GameObject& o, Component* c) {
        Item& it = items[i];
        Cold& cd = cold[i];
        it.set(Prepared, true);
        if (!cd.isFrom || it.kind == Kind::Shake) return;
        const Vec3 cur = read(i, o, c);
        // With the object at 5 and 2 given, a from tween runs from 2 to 5, and a relative one from
        // 7 to 5.
        it.start = cd.isRelative ? cur + cd.given : cd.given;
        it.end = cur;
        cd.startKnown = true;
        write(i, o, c, it.start);
    }

    // Fixes start and end once the delay is over, so movement during the delay is taken into
    // account. A from tween got both in prepare.
    void begin(size_t i, GameObject& o, Component* c) {
        Item& it = items[i];
        Cold& cd = cold[i];
        it.set(Begun, true);
        if (!cd.startKnown) {
            it.start = read(i, o, c);
            cd.startKnown = true;
        }
        if (cd.isFrom) return;
        it.end = cd.isRelative ? it.start + cd.given : cd.given;
        if (it.kind == Kind::Shake) it.end = it.start;
        if (cd.shortestWay && it.kind == Kind::LocalEuler) {
            // From 350 to 10 the difference of -340 wraps to 20, so the end becomes 370 and the
            // turn goes forward by 20 degrees.
            it.end.x = it.start.x + wrapDegrees(it.end.x - it.start.x);
            it.end.y = it.start.y + wrapDegrees(it.end.y - it.start.y);
            it.end.z = it.start.z + wrapDegrees(it.end.z - it.start.z);
        }
    }

    // Final value, then the callback. Nothing of the item is used after the callback runs:
    // it may make or end tweens.
    void finish(size_t i) {
        if (items[i].has(Dead)) return;
        Component* c = nullptr;
        GameObject* o = objectOf(i, c);
        if (!o) {
            release(i);
            return;
        }
        // complete may come before the first advance or during the delay; start and end must still
        // be worked out before the final write.
        if (!items[i].has(Prepared)) prepare(i, *o, c);
        if (!items[i].has(Begun)) begin(i, *o, c);
        const Item& it = items[i];
        bool atEnd = true;
        // Finite yoyos rest at the end after an odd number of passes and at the start after an
        // even one. An endless one goes where its present pass is heading: 2.3 passes played means
        // forward, so the end.
        if (it.has(Yoyo) && it.perSecond > 0)
            atEnd = it.loops > 0 ? it.loops % 2 == 1 : static_cast<long long>(it.passes) % 2 == 0;
        write(i, *o, c, finalValue(i, atEnd));
        // The callbacks and what they need are taken out before release, since a callback may
        // append tweens and so move the arrays.
        std::function<void()> done = std::move(cold[i].done);
        std::string method = std::move(cold[i].method);
        const Handle objectHandle = it.object;
        const char* name = cold[i].name;
        // Released before the callbacks run, so in them the tween no longer counts as playing and
        // cannot be completed again.
        release(i);
        if (done) {
            try {
                done();
            } catch (const std::exception& e) {
                engine.reportContentError(nullptr, "tween callback", e.what());
            }
        }
        if (!method.empty()) {
            // Resolved anew, because done may have destroyed the object.
            auto* target = static_cast<GameObject*>(handles::resolve(objectHandle));
            if (target && !target->sendMessage(method) &&
                reportedMissing.emplace(key(objectHandle), method).second)
                bad(target, name, "callback \"" + method + "\": no component of the object has it");
        }
    }

    void advance() {
        compact();
        const Time& time = engine.time();
        const auto frame = static_cast<uint32_t>(time.frame);
        const float scaledDt = time.deltaTime, realDt = time.unscaledDeltaTime;
        // The size is read on each turn because callbacks may append tweens. Those are visited in
        // this same loop, where the bornFrame check below governs them.
        for (size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            if (it.has(Dead)) continue;
            Component* c = nullptr;
            GameObject* o = objectOf(i, c);
            if (!o) {
                release(i);
                continue;
            }
            if (!it.has(Prepared)) prepare(i, *o, c);
            float dt = it.has(Unscaled) ? realDt : scaledDt;
            // Time passed before the tween existed must not count, so a new tween starts moving on
            // the next frame. One with neither length nor delay goes on with dt 0 and finishes at
            // once.
            if (it.bornFrame == frame) {
                if (it.perSecond > 0 || cold[i].delayLeft > 0) continue;
                dt = 0;
            }
            if (!it.has(Begun)) {
                float& delayLeft = cold[i].delayLeft;
                delayLeft -= dt;
                if (delayLeft > 0) continue;
                // Time left over from the delay goes into the first pass: 0.01 s of delay and a
                // frame of 0.016 s leave 0.006 s. Without a delay the whole dt comes through.
                dt = -delayLeft;
                delayLeft = 0;
                begin(i, *o, c);
            }
            if (it.perSecond <= 0) {
                finish(i);
                continue;
            }
            it.passes += double(dt) * it.perSecond;
            // The slack lets a sum such as 0.9999999 count as one full pass instead of costing
            // another frame.
            if (it.loops > 0 && it.passes >= double(it.loops) - kEndSlack) {
                finish(i);
                continue;
            }
            // Taking off whole pairs of passes keeps the count small and its parity intact, which
            // the yoyo direction depends on.
            if (it.loops < 0 && it.passes >= 2) it.passes = std::fmod(it.passes, 2.0);
            auto pass = static_cast<long long>(it.passes);
            // A pass that ends on this frame shows its end, not the next pass's start.
            if (pass > 0 && it.passes - double(pass) < kEndSlack) --pass;
            // After 1.0 passes pass has been stepped back to 0, so p is 1. A count slightly above
            // 1.0 would give p just over 1, hence the clamp.
            float p = static_cast<float>(it.passes - double(pass));
            if (p > 1) p = 1;
            if (it.has(Yoyo) && (pass & 1)) p = 1 - p;
            write(i, *o, c, valueAt(i, p));
        }
        compact();
    }
};

// ---- the subsystem -----------------------------------------------------------------------

SALON_SYSTEM(Tweens);

// The hook holds this, so the subsystem must stay at its address for as long as the engine calls
// the hook.
Tweens::Tweens(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    engine.addHook(Stage::Tweens, [this] { advance(); });
}
Tweens::~Tweens() = default;

void Tweens::advance() { impl_->advance(); }
size_t Tweens::running() const { return impl_->items.size() - impl_->dead; }
// Room for n tweens at once; the slot table needs one more for the unused slot 0.
void Tweens::reserve(size_t n) {
    impl_->items.reserve(n);
    impl_->extra.reserve(n);
    impl_->cold.reserve(n);
    impl_->slots.reserve(n + 1);
    impl_->freeSlots.reserve(n + 1);
}

// ---- handles -----------------------------------------------------------------------------

// The tween behind a handle, or return: a stale handle touches nothing.
#define SALON_TWEEN_ITEM                                                                           \
    if (!sys_) return *this;                                                                       \
    Tweens::Impl& m = *sys_->impl_;                                                                \
    const int found = m.find(slot_, gen_);                                                         \
    if (found < 0) return *this;                                                                   \
    const auto i = static_cast<size_t>(found);                                                     \
    Tweens::Impl::Item& it = m.items[i];                                                           \
    Tweens::Impl::Cold& cd = m.cold[i];                                                            \
    (void)it;                                                                                      \
    (void)cd

namespace {
const GameObject* objectOf(const Tweens::Impl::Item& it) {
    return static_cast<GameObject*>(handles::resolve(it.object));
}
} // namespace

Tween& Tween::ease(Ease e) {
    SALON_TWEEN_ITEM;
    it.ease = static_cast<uint8_t>(e);
    return *this;
}
// An unknown number is reported and the tween still plays, with the linear curve.
Tween& Tween::ease(int number) {
    SALON_TWEEN_ITEM;
    Ease e = Ease::Linear;
    if (!easeFromNumber(number, e))
        m.bad(objectOf(it), cd.name,
              "ease number " + std::to_string(number) + " is outside 0..32; it runs linear");
    it.ease = static_cast<uint8_t>(e);
    return *this;
}
// A value that is not finite ends the tween here, without its callback; later calls on the handle
// then do nothing.
Tween& Tween::overshoot(float s) {
    SALON_TWEEN_ITEM;
    if (!isFinite(s)) {
        m.bad(objectOf(it), cd.name, "overshoot is not a finite number");
        m.release(i);
        return *this;
    }
    it.overshoot = s;
    return *this;
}
Tween& Tween::delay(float seconds) {
    SALON_TWEEN_ITEM;
    if (!isFinite(seconds)) {
        m.bad(objectOf(it), cd.name, "delay is not a finite number");
        m.release(i);
        return *this;
    }
    // Negative delays count as none.
    cd.delayLeft = seconds > 0 ? seconds : 0;
    return *this;
}
Tween& Tween::loops(int count, Loop type) {
    SALON_TWEEN_ITEM;
    // A negative count means endless and 0 is taken as one pass.
    it.loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    it.set(Tweens::Impl::Yoyo, type == Loop::Yoyo);
    return *this;
}
Tween& Tween::from() {
    SALON_TWEEN_ITEM;
    cd.isFrom = true;
    return *this;
}
Tween& Tween::relative() {
    SALON_TWEEN_ITEM;
    cd.isRelative = true;
    return *this;
}
Tween& Tween::unscaled(bool on) {
    SALON_TWEEN_ITEM;
    it.set(Tweens::Impl::Unscaled, on);
    return *this;
}
Tween& Tween::snapping(bool on) {
    SALON_TWEEN_ITEM;
    it.set(Tweens::Impl::Snap, on);
    return *this;
}
// Has an effect only on local Euler tweens that are not from tweens, since begin applies it to
// those alone.
Tween& Tween::shortest(bool on) {
    SALON_TWEEN_ITEM;
    cd.shortestWay = on;
    return *this;
}
// Independent of the method form below: if both are set, finish runs this function first and then
// sends the method.
Tween& Tween::onComplete(std::function<void()> fn) {
    SALON_TWEEN_ITEM;
    cd.done = std::move(fn);
    return *this;
}
Tween& Tween::onComplete(std::string method) {
    SALON_TWEEN_ITEM;
    cd.method = std::move(method);
    return *this;
}
#undef SALON_TWEEN_ITEM

bool Tween::isPlaying() const { return sys_ && sys_->impl_->find(slot_, gen_) >= 0; }

// Leaves the value where it is and runs no callback; a stale handle is ignored.
void Tween::kill() {
    if (!sys_) return;
    const int found = sys_->impl_->find(slot_, gen_);
    if (found >= 0) sys_->impl_->release(static_cast<size_t>(found));
}

// Jumps to the final value and runs the callbacks before returning.
void Tween::complete() {
    if (!sys_) return;
    const int found = sys_->impl_->find(slot_, gen_);
    if (found >= 0) sys_->impl_->finish(static_cast<size_t>(found));
}

// ---- makers ------------------------------------------------------------------------------

namespace {
Tweens& systemOf(const GameObject& o) { return o.engine().system<Tweens>(); }
} // namespace

Tween to(GameObject& target, Property property, Vec3 end, uint8_t axes, float duration) {
    Kind kind = Kind::Position;
    const char* name = "move";
    switch (property) {
    case Property::Position:
        break;
    case Property::LocalPosition:
        kind = Kind::LocalPosition;
        name = "localMove";
        break;
    case Property::LocalScale:
        kind = Kind::LocalScale;
        name = "scale";
        break;
    case Property::LocalEuler:
        kind = Kind::LocalEuler;
        name = "rotate";
        break;
    }
    Tweens& s = systemOf(target);
    return s.impl().make(&s, target, nullptr, kind, end, axes, duration, name);
}

namespace {
Tween makeJump(GameObject& o, Vec3 end, float power, int count, float duration, bool local) {
    const char* name = local ? "localJump" : "jump";
    Tweens& s = systemOf(o);
    if (!isFinite(power)) {
        s.impl().bad(&o, name, "jump power is not a finite number");
        return {};
    }
    Tween t = s.impl().make(&s, o, nullptr, local ? Kind::LocalJump : Kind::Jump, end, XYZ,
                            duration, name);
    // make returns an empty handle for a bad end or duration; indexOf then gives -1 and there is
    // nothing to fill in.
    const int i = s.impl().indexOf(t);
    if (i >= 0) {
        auto& ex = s.impl().extra[static_cast<size_t>(i)];
        ex.power = power;
        ex.count = count < 1 ? 1 : count;
    }
    return t;
}
} // namespace

Tween jump(GameObject& o, Vec3 end, float power, int count, float duration) {
    return makeJump(o, end, power, count, duration, false);
}
Tween localJump(GameObject& o, Vec3 end, float power, int count, float duration) {
    return makeJump(o, end, power, count, duration, true);
}

Tween shake(GameObject& o, float duration, float strength, int vibrato, float randomness,
            bool snapping, bool fadeOut) {
    Tweens& s = systemOf(o);
    if (!isFinite(strength) || !isFinite(randomness)) {
        s.impl().bad(&o, "shake", "strength or randomness is not a finite number");
        return {};
    }
    // Moves the local position in x and y only; z is left to others. The end is a placeholder, as
    // a shake returns to its start.
    Tween t = s.impl().make(&s, o, nullptr, Kind::Shake, {}, XY, duration, "shake");
    const int i = s.impl().indexOf(t);
    if (i >= 0) {
        auto& ex = s.impl().extra[static_cast<size_t>(i)];
        // The sign of the strength does not matter, at least one swing is made, and the randomness
        // is held to 0..180 degrees.
        ex.power = std::fabs(strength);
        ex.count = vibrato < 1 ? 1 : vibrato;
        ex.randomness = std::fmin(std::fmax(randomness, 0.0f), 180.0f);
        ex.fadeOut = fadeOut;
        Random& r = o.engine().random();
        const uint64_t hi = r.next();
        // Two draws fill the upper and lower half of the seed. They are separate statements so
        // that their order is fixed.
        ex.seed = (hi << 32) | r.next();
        t.snapping(snapping);
    }
    return t;
}

Tween accessor(Component& target, Getter get, Setter set, Vec3 end, uint8_t axes, float duration,
               const char* kind) {
    GameObject& o = target.gameObject();
    Tweens& s = systemOf(o);
    Tween t = s.impl().make(&s, o, &target, Kind::Accessor, end, axes, duration, kind);
    const int i = s.impl().indexOf(t);
    if (i >= 0) {
        auto& ex = s.impl().extra[static_cast<size_t>(i)];
        // Must be set before the tween is first advanced or completed, as read and write call them
        // unchecked.
        ex.get = get;
        ex.set = set;
    }
    return t;
}

Tween value(GameObject& owner, float from, float end, float duration,
            std::function<void(float)> apply) {
    Tweens& s = systemOf(owner);
    if (!isFinite(from)) {
        s.impl().bad(&owner, "value", "start value is not a finite number");
        return {};
    }
    Tween t = s.impl().make(&s, owner, nullptr, Kind::Value, {end, 0, 0}, X, duration, "value");
    const int i = s.impl().indexOf(t);
    if (i >= 0) {
        // The number travels in x of a vector. Setting start and startKnown here keeps begin from
        // looking for a current value.
        s.impl().items[static_cast<size_t>(i)].start = {from, 0, 0};
        auto& cd = s.impl().cold[static_cast<size_t>(i)];
        cd.startKnown = true;
        cd.apply = std::move(apply);
    }
    return t;
}

Tween custom(GameObject& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
             uint8_t axes, float duration) {
    Tweens& s = systemOf(owner);
    Tween t = s.impl().make(&s, owner, nullptr, Kind::Custom, end, axes, duration, "custom");
    const int i = s.impl().indexOf(t);
    if (i >= 0) {
        auto& cd = s.impl().cold[static_cast<size_t>(i)];
        cd.get = std::move(get);
        cd.set = std::move(set);
    }
    return t;
}

// ---- per target --------------------------------------------------------------------------

void kill(GameObject& target) {
    // No subsystem means no tweens were made, so there is nothing to end.
    auto* s = target.engine().findSystem<Tweens>();
    if (!s) return;
    auto& m = s->impl();
    for (size_t i = 0; i < m.items.size(); ++i)
        if (!m.items[i].has(Tweens::Impl::Dead) && m.items[i].object == target.handle())
            m.release(i);
}

void complete(GameObject& target) {
    auto* s = target.engine().findSystem<Tweens>();
    if (!s) return;
    // Copied up front, because a callback run by finish may destroy the target.
    const Handle h = target.handle();
    // Tweens that callbacks make on the way are left to run.
    const size_t n = s->impl().items.size();
    // The arrays are indexed anew on each access, since callbacks may append and move them.
    // Indices below n stay valid because finish only marks entries dead.
    for (size_t i = 0; i < n; ++i)
        if (!s->impl().items[i].has(Tweens::Impl::Dead) && s->impl().items[i].object == h)
            s->impl().finish(i);
}

bool isPlaying(const GameObject& target) {
    auto* s = target.engine().findSystem<Tweens>();
    if (!s) return false;
    // Tweens still waiting out their delay count as playing.
    for (const auto& it : s->impl().items)
        if (!it.has(Tweens::Impl::Dead) && it.object == target.handle()) return true;
    return false;
}

} // namespace engine::tween
