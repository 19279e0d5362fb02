// Decoded sound clips: 16-bit PCM, interleaved. WAV (PCM 8/16/24/32-bit, float 32) through a
// small RIFF reader, Ogg Vorbis through stb_vorbis once the Ogg pages are known whole: each
// page inside the file, its checksum right, in sequence, the last one marked as the end. A
// damaged or cut-short file is refused with the reason, never played in part.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine::audio {

struct Clip {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples; // frames * channels
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return sampleRate ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// False with a reason in *error when the bytes are not a whole clip this reader understands.
bool decodeWav(const uint8_t* data, size_t size, Clip& out, std::string* error = nullptr);
bool decodeOgg(const uint8_t* data, size_t size, Clip& out, std::string* error = nullptr);
// The Ogg page check alone: "" when the pages are whole, else what is wrong.
std::string checkOggPages(const uint8_t* data, size_t size);
// Reads a file and decodes it by its contents ("RIFF" or "OggS").
bool loadClip(const std::string& path, Clip& out, std::string* error = nullptr);
// A clip's length without decoding its audio: the checks decodeOgg makes before it decodes
// (every page's checksum covers every byte, so damage anywhere is found), then the length
// the stream states. Microseconds where a decode takes milliseconds.
bool oggSeconds(const uint8_t* data, size_t size, double& seconds, std::string* error = nullptr);
bool clipSeconds(const std::string& path, double& seconds, std::string* error = nullptr);

} // namespace engine::audio
