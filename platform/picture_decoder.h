// stb_image behind four calls, in a file of its own so that builds may treat the decoder's
// code apart from ours (the fuzz build lets its arithmetic wrap, see tests/fuzz). Callers
// check a picture's structure first (platform/picture.cpp). Any thread.
#pragma once
#include <cstdint>

namespace platform::decoder {

bool info(const uint8_t* data, int size, int* width, int* height);
// RGBA rows, or null; free with release().
uint8_t* rgba(const uint8_t* data, int size, int* width, int* height);
void release(uint8_t* pixels);
const char* failure(); // the last failure's reason on this thread, or null

} // namespace platform::decoder
