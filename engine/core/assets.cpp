/*
 * Keeps one lookup in a function-local static, built on first use, which setLookup() replaces and
 * exists() asks.
 */
#include "engine/core/assets.h"

namespace engine::assets {
namespace {
Lookup& current() {
    static Lookup l;
    return l;
}
} // namespace
void setLookup(Lookup lookup) { current() = std::move(lookup); }
bool exists(AssetKind kind, const std::string& name) { return !current() || current()(kind, name); }
} // namespace engine::assets
