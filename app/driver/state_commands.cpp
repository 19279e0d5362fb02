// state: one digest of everything the game holds, to tell two runs apart (a replay and its
// recording). It covers every object (path, name, tag, active, transform) and every
// component's reflected fields in hierarchy order, the types' static fields, the preference
// store, the running scene, the frame, the game clock and the random source. The data folder's path
// is written as "$DATA" inside values, so runs in different folders compare.
#include <cstdint>
#include <cstdio>

#include "app/driver/commands.h"
#include "engine/core/engine.h"
#include "engine/core/loader.h"
#include "engine/core/reflect.h"
#include "engine/core/scenes.h"

namespace driver {

namespace {

// FNV-1a, 64 bits: enough to tell states apart, cheap to compute.
class Digest {
public:
    void add(const std::string& s) {
        for (unsigned char c : s) {
            h_ ^= c;
            h_ *= 0x100000001b3ull;
        }
        add('\n');
    }
    std::string hex() const {
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
        return buf;
    }

private:
    void add(char c) {
        h_ ^= static_cast<unsigned char>(c);
        h_ *= 0x100000001b3ull;
    }
    uint64_t h_ = 0xcbf29ce484222325ull;
};

std::string withoutDataFolder(std::string text, const std::string& data) {
    if (data.empty()) return text;
    for (size_t at = text.find(data); at != std::string::npos; at = text.find(data, at + 5))
        text.replace(at, data.size(), "$DATA");
    return text;
}

std::string fieldText(const engine::FieldInfo& f, const engine::Component* c) {
    try {
        return toJson(f.get(c)).dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        return std::string("!") + e.what(); // a getter that cannot answer is part of the state
    }
}

} // namespace

StateSummary summarizeState(engine::Engine& e) {
    Digest d;
    StateSummary out;
    const std::string data = e.config().dataDir;
    auto add = [&](const std::string& s) { d.add(withoutDataFolder(s, data)); };
    add(e.scenes().activeName());
    add(std::to_string(e.time().frame));
    add(toJson(engine::Value(static_cast<float>(e.time().time))).dump());
    add(std::to_string(e.random().state()));
    forEachObject(e, [&](engine::GameObject& o) {
        ++out.objects;
        add(o.path() + "|" + o.tag() + "|" + (o.activeSelf() ? "1" : "0"));
        for (const auto& c : o.components()) {
            ++out.components;
            add(std::string(c->typeName()) + (c->enabled() ? "+" : "-"));
            for (const engine::FieldInfo* f : c->type().allFields())
                if (!f->isStatic) add(f->name + "=" + fieldText(*f, c.get()));
        }
    });
    for (const engine::TypeInfo* t : engine::types::all())
        for (const engine::FieldInfo& f : t->fields)
            if (f.isStatic) add(t->name + "." + f.name + "=" + fieldText(f, nullptr));
    for (const auto& [key, value] : e.prefs().values())
        add(key + "=" + std::visit([](const auto& v) { return json(v).dump(); }, value));
    out.digest = d.hex();
    return out;
}

void addStateCommands(CommandTable& t) {
    t["state"] = [](Driver::State& s, const Args& a) {
        a.allow({});
        const StateSummary sum = summarizeState(s.engine);
        return json{{"digest", sum.digest},
                    {"objects", sum.objects},
                    {"components", sum.components},
                    {"scene", s.engine.scenes().activeName()},
                    {"frame", s.engine.time().frame}};
    };
}

} // namespace driver
