/*
 * Compiles stb_image into this one source file, limited to PNG and JPEG from memory, and forwards
 * four plain calls to it.
 */
#include "platform/picture_decoder.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace platform::decoder {

bool info(const uint8_t* data, int size, int* width, int* height) {
    int n = 0;
    return stbi_info_from_memory(data, size, width, height, &n) != 0;
}

uint8_t* rgba(const uint8_t* data, int size, int* width, int* height) {
    int n = 0;
    // The final 4 forces RGBA output; n still receives the file's own channel count, which nobody
    // needs.
    return stbi_load_from_memory(data, size, width, height, &n, 4);
}

void release(uint8_t* pixels) { stbi_image_free(pixels); }

const char* failure() { return stbi_failure_reason(); }

} // namespace platform::decoder
