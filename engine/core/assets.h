// Asset names as field types. Scene files name pictures and sounds; the renderer and the
// sound output resolve them. The catalogue answers whether a name exists so the scene loader
// can report a missing asset; with no catalogue installed every name is accepted.
#pragma once
#include <functional>
#include <string>

namespace engine {

struct SpriteAsset {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const SpriteAsset&) const = default;
};
struct SoundAsset {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const SoundAsset&) const = default;
};

enum class AssetKind { Sprite, Sound };

namespace assets {
using Lookup = std::function<bool(AssetKind, const std::string&)>;
void setLookup(Lookup lookup); // null: every name exists
bool exists(AssetKind kind, const std::string& name);
} // namespace assets

} // namespace engine
