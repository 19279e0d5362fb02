// Sound sources and the global volume and pause, over the sound output of engine/audio.
//
// Each SoundSource owns one voice. play() puts `clip` on it from the start (cutting off what
// it played), playOneShot() adds a one-shot over whatever sounds, stop() silences both. A
// disabled source, or one on a hidden object, plays nothing; disabling or hiding a playing
// source stops it. isPlaying() follows the clip's length on the engine clock (the output
// knows the lengths). Every play, one-shot and stop request is told to the sound listener
// (the driver's `sound` events), whether or not the clip exists.
//
// The global volume (0..1) and pause act on every source of the run; they start at 1 and
// off with each engine and last across scene loads.
#pragma once
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

namespace audio {
class AudioOutput;
}

class SoundSource final : public Component {
    SALON_COMPONENT(SoundSource)
public:
    SoundAsset clip;
    bool loop = false;
    bool playOnAwake = false; // play each time the source is enabled

    float volume() const { return volume_; }
    void setVolume(float v); // 0..1, applies to what sounds now

    void play();
    void playOneShot(const SoundAsset& oneShot, float volumeScale = 1);
    void playOneShotNamed(const std::string& oneShot); // bindings: PlayOneShot("clip")
    void stop();
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    int voice();
    float volume_ = 1;
    int voice_ = 0;
    audio::AudioOutput* output_ = nullptr; // the output voice_ belongs to
};

namespace sound {

void setGlobalVolume(float volume); // clamped to 0..1
float globalVolume();
void setGlobalPause(bool paused);
bool globalPause();

struct Notice {
    std::string clip;   // empty for stop
    std::string source; // the source's object path
    const char* mode;   // "play", "overlay" or "stop"
};
// Sees every request of every source, in order.
void setListener(std::function<void(const Notice&)> listener);

} // namespace sound
} // namespace engine
