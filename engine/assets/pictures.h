// Pictures made while the game runs (a downloaded promotion picture, a generated one): pixels
// held in memory that draw as sprites of the catalogue under a name of their own.
//
//   std::string name = assets::addPicture("promo/0", std::move(pixels), {0.5f, 0.5f}, 40);
//   image.sprite = {name};          // draws like any sprite
//   assets::removePicture(name);    // the sprite is gone; the renderer frees its texture
//
// Pixels are premultiplied RGBA, top row first. Each picture gets a texture id of its own
// below kFirstPictureTexture, never reused in a run, so a renderer holding an old texture
// cannot show it under a new picture. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine::assets {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // premultiplied, width * height * 4 bytes
};

constexpr int kFirstPictureTexture = -1000; // picture ids count down from here

// Adds (or replaces) the sprite `name`. Returns `name`; an empty or short picture is refused
// (empty name back).
std::string addPicture(const std::string& name, Pixels pixels, Vec2 pivot, float pixelsPerUnit);
void removePicture(const std::string& name);
bool isPictureTexture(int textureId);
// The pixels behind a texture id; null once removed.
const Pixels* pictureTexture(int textureId);
// Texture ids removed or replaced since the last call (a renderer frees their textures).
std::vector<int> takeRetiredPictures();
size_t pictureCount();

} // namespace engine::assets
