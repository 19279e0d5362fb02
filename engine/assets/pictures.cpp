/*
 * Keeps pictures made at run time in one registry, pixels by texture id and ids by name. Each is
 * also a catalogue sprite whose page is that id. Removing one drops its pixels and sprite and
 * queues the id, which a renderer collects through takeRetiredPictures().
 */
#include "engine/assets/pictures.h"

#include <map>

#include "engine/assets/catalogue.h"

namespace engine::assets {

namespace {
struct Registry {
    std::map<int, Pixels> byTexture;
    std::map<std::string, int> byName;
    std::vector<int> retired;
    int next = kFirstPictureTexture;
};

Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

std::string addPicture(const std::string& name, Pixels pixels, Vec2 pivot, float pixelsPerUnit) {
    if (name.empty() || pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() < static_cast<size_t>(pixels.width) * pixels.height * 4)
        return "";
    // Replacing a name retires its old id and takes its sprite out before the new one goes in.
    removePicture(name);
    Registry& r = registry();
    const int id = r.next--;
    SpriteInfo info;
    info.name = name;
    info.page = id;
    info.width = pixels.width;
    info.height = pixels.height;
    info.pivot = pivot;
    info.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    catalogue().addSprite(info);
    r.byTexture[id] = std::move(pixels);
    r.byName[name] = id;
    return name;
}

void removePicture(const std::string& name) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return;
    r.byTexture.erase(it->second);
    r.retired.push_back(it->second);
    r.byName.erase(it);
    catalogue().removeSprite(name);
}

// Compares the number alone, so it stays true for a picture already removed, where
// pictureTexture() gives null.
bool isPictureTexture(int textureId) { return textureId <= kFirstPictureTexture; }

const Pixels* pictureTexture(int textureId) {
    auto& m = registry().byTexture;
    auto it = m.find(textureId);
    return it == m.end() ? nullptr : &it->second;
}

std::vector<int> takeRetiredPictures() {
    std::vector<int> out;
    out.swap(registry().retired);
    return out;
}

size_t pictureCount() { return registry().byTexture.size(); }

} // namespace engine::assets
