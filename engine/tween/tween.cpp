#include "engine/tween/tween.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace engine::tween {

namespace {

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

uint64_t key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

// splitmix64: the shake's per-swing directions, derived from one seed drawn when the shake
// is made, so a frame costs no draws from the engine's source and the path is repeatable.
uint64_t nextBits(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
float unit(uint64_t& s) { return static_cast<float>(nextBits(s) >> 40) * (1.0f / 16777216.0f); }

Vec3 worldPos(GameObject& o) {
    const Vec3 lp = o.transform().localPosition();
    GameObject* p = o.parent();
    return p ? p->transform().localToWorld().apply(lp) : lp;
}
void setWorldPos(GameObject& o, Vec3 v) {
    GameObject* p = o.parent();
    o.transform().setLocalPosition(p ? p->transform().worldToLocal().apply(v) : v);
}

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

} // namespace

struct Tweens::Impl {
    // What every frame reads, packed; creation order is kept so a later tween on the same
    // value writes last.
    struct Item {
        uint32_t slot = 0;
        Kind kind = Kind::Value;
        uint8_t axes = XYZ;
        Ease ease = kDefaultEase;
        Loop loopType = Loop::Restart;
        bool dead = false;
        bool prepared = false; // the from-form jump is done
        bool begun = false;    // the delay is over and the start value known
        bool startKnown = false;
        bool isFrom = false, isRelative = false, isUnscaled = false, snap = false;
        bool shortestWay = false, fadeOut = false;
        int loops = 1;
        int count = 1; // jump arcs or shake swings
        float duration = 0, delayLeft = 0, overshoot = kBackOvershoot;
        float power = 0; // jump height or shake strength
        float randomness = 0;
        double passes = 0;    // passes played so far, fractions included
        double perSecond = 0; // passes per second: 1 / duration
        long long bornFrame = 0;
        Handle object, target; // target: the component of an accessor tween
        Vec3 start, end, given;
        uint64_t seed = 0;
        Getter get = nullptr;
        Setter set = nullptr;
        const char* name = "";
    };
    // What only creation, custom values and completion touch.
    struct Cold {
        std::function<void()> done;
        std::string method;
        std::function<Vec3()> get;
        std::function<void(Vec3)> set;
        std::function<void(float)> apply;
    };
    struct Slot {
        uint32_t generation = 1;
        uint32_t index = 0;
        bool used = false;
    };

    explicit Impl(Engine& e) : engine(e) { slots.emplace_back(); } // slot 0 is never used

    Engine& engine;
    std::vector<Item> items;
    std::vector<Cold> cold;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::set<std::pair<uint64_t, std::string>> reportedMissing;
    size_t dead = 0;

    void bad(const GameObject* o, const char* kind, const std::string& what) {
        engine.reportContentError(nullptr, "",
                                  "object " + (o ? o->path() : std::string("?")) + ", tween " +
                                      kind + ": " + what);
    }

    Item* itemOf(const Tween& t) {
        const int idx = find(t.slot_, t.gen_);
        return idx < 0 ? nullptr : &items[static_cast<size_t>(idx)];
    }
    Cold* coldOf(const Tween& t) {
        const int idx = find(t.slot_, t.gen_);
        return idx < 0 ? nullptr : &cold[static_cast<size_t>(idx)];
    }

    int find(uint32_t slot, uint32_t gen) const {
        if (slot == 0 || slot >= slots.size()) return -1;
        const Slot& s = slots[slot];
        if (!s.used || s.generation != gen) return -1;
        return static_cast<int>(s.index);
    }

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
        cold.emplace_back();
        it.slot = slot;
        it.kind = kind;
        it.axes = axes;
        it.given = end;
        it.duration = duration;
        it.perSecond = duration > 0 ? 1.0 / double(duration) : 0;
        it.bornFrame = engine.time().frame;
        it.object = o.handle();
        it.target = target ? target->handle() : o.handle();
        it.name = name;
        return Tween(self, slot, s.generation);
    }

    void release(Item& it) {
        if (it.dead) return;
        it.dead = true;
        ++dead;
        Slot& s = slots[it.slot];
        s.used = false;
        ++s.generation;
        freeSlots.push_back(it.slot);
    }

    // Drops ended tweens, keeping the order of the others.
    void compact() {
        if (dead == 0) return;
        size_t w = 0;
        for (size_t r = 0; r < items.size(); ++r) {
            if (items[r].dead) continue;
            if (w != r) {
                items[w] = std::move(items[r]);
                cold[w] = std::move(cold[r]);
                slots[items[w].slot].index = static_cast<uint32_t>(w);
            }
            ++w;
        }
        items.resize(w);
        cold.resize(w);
        dead = 0;
    }

    // The live target, or null when it is gone or about to be.
    GameObject* objectOf(const Item& it, Component*& comp) const {
        auto* o = static_cast<GameObject*>(handles::resolve(it.object));
        if (!o || o->destroyPending()) return nullptr;
        comp = nullptr;
        if (it.kind == Kind::Accessor) {
            comp = static_cast<Component*>(handles::resolve(it.target));
            if (!comp) return nullptr;
        }
        return o;
    }

    Vec3 read(const Item& it, size_t i, GameObject& o, Component* c) const {
        switch (it.kind) {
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
            return it.get(*c);
        case Kind::Custom:
            return cold[i].get();
        case Kind::Value:
            return it.start;
        }
        return {};
    }

    void write(const Item& it, size_t i, GameObject& o, Component* c, Vec3 v) {
        if (it.kind == Kind::Value) {
            cold[i].apply(it.snap ? std::round(v.x) : v.x);
            return;
        }
        if (it.snap) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
        if (it.axes != XYZ) {
            const Vec3 cur = read(it, i, o, c);
            if (!(it.axes & X)) v.x = cur.x;
            if (!(it.axes & Y)) v.y = cur.y;
            if (!(it.axes & Z)) v.z = cur.z;
        }
        switch (it.kind) {
        case Kind::Position:
        case Kind::Jump:
            setWorldPos(o, v);
            break;
        case Kind::LocalPosition:
        case Kind::LocalJump:
        case Kind::Shake:
            o.transform().setLocalPosition(v);
            break;
        case Kind::LocalScale:
            o.transform().setLocalScale(v);
            break;
        case Kind::LocalEuler:
            o.transform().setLocalEulerAngles(v);
            break;
        case Kind::Accessor:
            it.set(*c, v);
            break;
        case Kind::Custom:
            cold[i].set(v);
            break;
        case Kind::Value:
            break;
        }
    }

    // Shake offset at eased progress e: straight lines between swing points; point 0 and the
    // last point are the start itself.
    static Vec3 shakeOffset(const Item& it, float e) {
        const int n = it.count;
        float pos = e * static_cast<float>(n);
        int k = static_cast<int>(std::floor(pos));
        if (k < 0) k = 0;
        if (k > n - 1) k = n - 1;
        const float f = std::fmin(std::fmax(pos - static_cast<float>(k), 0.0f), 1.0f);
        uint64_t s = it.seed;
        float angle = unit(s) * 360.0f;
        Vec3 a, b;
        for (int j = 1; j <= k + 1 && j < n; ++j) {
            if (j > 1) angle += 180.0f + (unit(s) * 2 - 1) * it.randomness;
            if (j < k) continue;
            const float amp =
                it.power * (it.fadeOut ? 1 - static_cast<float>(j) / static_cast<float>(n) : 1);
            const Vec3 p{std::cos(angle * kDeg2Rad) * amp, std::sin(angle * kDeg2Rad) * amp, 0};
            (j == k ? a : b) = p;
        }
        return a + (b - a) * f;
    }

    Vec3 valueAt(const Item& it, float p) const {
        const float e = evaluate(it.ease, p, it.overshoot);
        if (it.kind == Kind::Shake) return it.start + shakeOffset(it, e);
        Vec3 v = it.start + (it.end - it.start) * e;
        if (it.kind == Kind::Jump || it.kind == Kind::LocalJump) {
            const float s = e * static_cast<float>(it.count);
            float f = s - std::floor(s);
            if (e >= 1 || e <= 0) f = 0;
            v.y += it.power * 4 * f * (1 - f);
        }
        return v;
    }

    Vec3 finalValue(const Item& it, bool atEnd) const {
        if (!atEnd || it.kind == Kind::Shake || it.ease == Ease::Punch) return it.start;
        return it.end;
    }

    void prepare(Item& it, size_t i, GameObject& o, Component* c) {
        it.prepared = true;
        if (!it.isFrom || it.kind == Kind::Shake) return;
        const Vec3 cur = read(it, i, o, c);
        it.start = it.isRelative ? cur + it.given : it.given;
        it.end = cur;
        it.startKnown = true;
        write(it, i, o, c, it.start);
    }

    void begin(Item& it, size_t i, GameObject& o, Component* c) {
        it.begun = true;
        if (!it.startKnown) {
            it.start = read(it, i, o, c);
            it.startKnown = true;
        }
        if (it.isFrom) return;
        it.end = it.isRelative ? it.start + it.given : it.given;
        if (it.kind == Kind::Shake) it.end = it.start;
        if (it.shortestWay && it.kind == Kind::LocalEuler) {
            it.end.x = it.start.x + wrapDegrees(it.end.x - it.start.x);
            it.end.y = it.start.y + wrapDegrees(it.end.y - it.start.y);
            it.end.z = it.start.z + wrapDegrees(it.end.z - it.start.z);
        }
    }

    // Final value, then the callback. Nothing of the item is used after the callback runs:
    // it may make or end tweens.
    void finish(size_t i) {
        Item& it = items[i];
        if (it.dead) return;
        Component* c = nullptr;
        GameObject* o = objectOf(it, c);
        if (!o) {
            release(it);
            return;
        }
        if (!it.prepared) prepare(it, i, *o, c);
        if (!it.begun) begin(it, i, *o, c);
        bool atEnd = true;
        if (it.loopType == Loop::Yoyo && it.duration > 0) {
            if (it.loops > 0) {
                atEnd = it.loops % 2 == 1;
            } else {
                const auto pass = static_cast<long long>(it.passes);
                atEnd = pass % 2 == 0;
            }
        }
        write(it, i, *o, c, finalValue(it, atEnd));
        std::function<void()> done = std::move(cold[i].done);
        std::string method = std::move(cold[i].method);
        const Handle objectHandle = it.object;
        const char* name = it.name;
        release(it);
        if (done) {
            try {
                done();
            } catch (const std::exception& e) {
                engine.reportContentError(nullptr, "tween callback", e.what());
            }
        }
        if (!method.empty()) {
            auto* target = static_cast<GameObject*>(handles::resolve(objectHandle));
            if (target && !target->sendMessage(method) &&
                reportedMissing.emplace(key(objectHandle), method).second)
                bad(target, name, "callback \"" + method + "\": no component of the object has it");
        }
    }

    void advance() {
        compact();
        const Time& time = engine.time();
        for (size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            if (it.dead) continue;
            Component* c = nullptr;
            GameObject* o = objectOf(it, c);
            if (!o) {
                release(it);
                continue;
            }
            if (!it.prepared) prepare(it, i, *o, c);
            float dt = it.isUnscaled ? time.unscaledDeltaTime : time.deltaTime;
            if (it.bornFrame == time.frame) {
                if (it.duration > 0 || it.delayLeft > 0) continue;
                dt = 0;
            }
            if (!it.begun) {
                it.delayLeft -= dt;
                if (it.delayLeft > 0) continue;
                dt = -it.delayLeft;
                it.delayLeft = 0;
                begin(it, i, *o, c);
            }
            if (it.duration <= 0) {
                finish(i);
                continue;
            }
            it.passes += double(dt) * it.perSecond;
            if (it.loops > 0 && it.passes >= double(it.loops) - kEndSlack) {
                finish(i);
                continue;
            }
            if (it.loops < 0 && it.passes >= 2) it.passes = std::fmod(it.passes, 2.0);
            auto pass = static_cast<long long>(it.passes);
            // A pass that ends on this frame shows its end, not the next pass's start.
            if (pass > 0 && it.passes - double(pass) < kEndSlack) --pass;
            float p = static_cast<float>(it.passes - double(pass));
            if (p > 1) p = 1;
            if (it.loopType == Loop::Yoyo && (pass & 1)) p = 1 - p;
            write(it, i, *o, c, valueAt(it, p));
        }
        compact();
    }
};

// ---- the subsystem -----------------------------------------------------------------------

SALON_SYSTEM(Tweens);

Tweens::Tweens(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    engine.addHook(Stage::Tweens, [this] { advance(); });
}
Tweens::~Tweens() = default;

void Tweens::advance() { impl_->advance(); }
size_t Tweens::running() const { return impl_->items.size() - impl_->dead; }
void Tweens::reserve(size_t n) {
    impl_->items.reserve(n);
    impl_->cold.reserve(n);
    impl_->slots.reserve(n + 1);
    impl_->freeSlots.reserve(n + 1);
}

// ---- handles -----------------------------------------------------------------------------

#define SALON_TWEEN_ITEM                                                                           \
    if (!sys_) return *this;                                                                       \
    Tweens::Impl& m = *sys_->impl_;                                                                \
    const int idx = m.find(slot_, gen_);                                                           \
    if (idx < 0) return *this;                                                                     \
    Tweens::Impl::Item& it = m.items[static_cast<size_t>(idx)]

namespace {
const GameObject* objectOf(const Tweens::Impl::Item& it) {
    return static_cast<GameObject*>(handles::resolve(it.object));
}
} // namespace

Tween& Tween::ease(Ease e) {
    SALON_TWEEN_ITEM;
    it.ease = e;
    return *this;
}
Tween& Tween::ease(int number) {
    SALON_TWEEN_ITEM;
    if (!easeFromNumber(number, it.ease))
        m.bad(objectOf(it), it.name,
              "ease number " + std::to_string(number) + " is outside 0..32; it runs linear");
    return *this;
}
Tween& Tween::overshoot(float s) {
    SALON_TWEEN_ITEM;
    if (!isFinite(s)) {
        m.bad(objectOf(it), it.name, "overshoot is not a finite number");
        m.release(it);
        return *this;
    }
    it.overshoot = s;
    return *this;
}
Tween& Tween::delay(float seconds) {
    SALON_TWEEN_ITEM;
    if (!isFinite(seconds)) {
        m.bad(objectOf(it), it.name, "delay is not a finite number");
        m.release(it);
        return *this;
    }
    it.delayLeft = seconds > 0 ? seconds : 0;
    return *this;
}
Tween& Tween::loops(int count, Loop type) {
    SALON_TWEEN_ITEM;
    it.loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    it.loopType = type;
    return *this;
}
Tween& Tween::from() {
    SALON_TWEEN_ITEM;
    it.isFrom = true;
    return *this;
}
Tween& Tween::relative() {
    SALON_TWEEN_ITEM;
    it.isRelative = true;
    return *this;
}
Tween& Tween::unscaled(bool on) {
    SALON_TWEEN_ITEM;
    it.isUnscaled = on;
    return *this;
}
Tween& Tween::snapping(bool on) {
    SALON_TWEEN_ITEM;
    it.snap = on;
    return *this;
}
Tween& Tween::shortest(bool on) {
    SALON_TWEEN_ITEM;
    it.shortestWay = on;
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    SALON_TWEEN_ITEM;
    (void)it;
    m.cold[static_cast<size_t>(idx)].done = std::move(fn);
    return *this;
}
Tween& Tween::onComplete(std::string method) {
    SALON_TWEEN_ITEM;
    (void)it;
    m.cold[static_cast<size_t>(idx)].method = std::move(method);
    return *this;
}
#undef SALON_TWEEN_ITEM

bool Tween::isPlaying() const { return sys_ && sys_->impl_->find(slot_, gen_) >= 0; }

void Tween::kill() {
    if (!sys_) return;
    const int idx = sys_->impl_->find(slot_, gen_);
    if (idx >= 0) sys_->impl_->release(sys_->impl_->items[static_cast<size_t>(idx)]);
}

void Tween::complete() {
    if (!sys_) return;
    const int idx = sys_->impl_->find(slot_, gen_);
    if (idx >= 0) sys_->impl_->finish(static_cast<size_t>(idx));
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
    if (auto* it = s.impl().itemOf(t)) {
        it->power = power;
        it->count = count < 1 ? 1 : count;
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
    Tween t = s.impl().make(&s, o, nullptr, Kind::Shake, {}, XY, duration, "shake");
    if (auto* it = s.impl().itemOf(t)) {
        it->power = std::fabs(strength);
        it->count = vibrato < 1 ? 1 : vibrato;
        it->randomness = std::fmin(std::fmax(randomness, 0.0f), 180.0f);
        it->snap = snapping;
        it->fadeOut = fadeOut;
        Random& r = o.engine().random();
        const uint64_t hi = r.next();
        it->seed = (hi << 32) | r.next();
    }
    return t;
}

Tween accessor(Component& target, Getter get, Setter set, Vec3 end, uint8_t axes, float duration,
               const char* kind) {
    GameObject& o = target.gameObject();
    Tweens& s = systemOf(o);
    Tween t = s.impl().make(&s, o, &target, Kind::Accessor, end, axes, duration, kind);
    if (auto* it = s.impl().itemOf(t)) {
        it->get = get;
        it->set = set;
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
    if (auto* it = s.impl().itemOf(t)) {
        it->start = {from, 0, 0};
        it->startKnown = true;
        s.impl().coldOf(t)->apply = std::move(apply);
    }
    return t;
}

Tween custom(GameObject& owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
             uint8_t axes, float duration) {
    Tweens& s = systemOf(owner);
    Tween t = s.impl().make(&s, owner, nullptr, Kind::Custom, end, axes, duration, "custom");
    if (auto* c = s.impl().coldOf(t)) {
        c->get = std::move(get);
        c->set = std::move(set);
    }
    return t;
}

// ---- per target --------------------------------------------------------------------------

void kill(GameObject& target) {
    auto* s = target.engine().findSystem<Tweens>();
    if (!s) return;
    for (auto& it : s->impl().items)
        if (!it.dead && it.object == target.handle()) s->impl().release(it);
}

void complete(GameObject& target) {
    auto* s = target.engine().findSystem<Tweens>();
    if (!s) return;
    const Handle h = target.handle();
    // Tweens that callbacks make on the way are left to run.
    const size_t n = s->impl().items.size();
    for (size_t i = 0; i < n; ++i)
        if (!s->impl().items[i].dead && s->impl().items[i].object == h) s->impl().finish(i);
}

bool isPlaying(const GameObject& target) {
    auto* s = target.engine().findSystem<Tweens>();
    if (!s) return false;
    for (const auto& it : s->impl().items)
        if (!it.dead && it.object == target.handle()) return true;
    return false;
}

} // namespace engine::tween
