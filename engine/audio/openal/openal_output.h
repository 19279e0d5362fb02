// Sound through OpenAL (OpenAL Soft natively, Emscripten's OpenAL in the browser). Lives in
// salon_audio so the engine library itself needs no sound device.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/output.h"

namespace engine::audio {

// Null with the reason in *error when no output device opens.
std::unique_ptr<AudioOutput> openOpenAL(std::string* error = nullptr);

// Installs OpenAL as the game's output; with no device keeps the recorder and logs one line.
// Returns true when a device plays.
bool useDeviceOutput();

} // namespace engine::audio
