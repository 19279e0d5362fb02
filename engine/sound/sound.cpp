/*
 * Turns the requests of sound sources into calls on the current audio output, telling the listener
 * first. The run's volume and pause sit in two variables here, written by the setters and by the
 * reflected static fields; SoundSystem::apply() carries them to the output, at once from the
 * setters and otherwise from the Late hook. A source fetches its id through voice() when it plays
 * or stops, and the id counts only with the output that issued it.
 */
#include "engine/sound/sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/output.h"

namespace engine {

namespace {

float g_volume = 1;
bool g_paused = false;
std::function<void(const sound::Notice&)> g_listener;

// NaN and both infinities become 0; std::clamp alone would let NaN through.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void notify(const std::string& clip, const std::string& source, const char* mode) {
    if (g_listener) g_listener({clip, source, mode});
}

// Keeps the output in line with the global volume and pause (the app may install another
// output at any time), and lets it reclaim finished one-shots once a frame.
class SoundSystem final : public System {
public:
    explicit SoundSystem(Engine& engine) : engine_(engine) {
        // A new engine is a new launch: sound on, not paused.
        g_volume = 1;
        g_paused = false;
        apply();
        hook_ = engine_.addHook(Stage::Late, [] {
            apply();
            audio::output().update();
        });
    }
    ~SoundSystem() override { engine_.removeHook(hook_); }

    // Sends only what differs from the output's own state, so a newly installed output picks up
    // the current volume and pause.
    static void apply() {
        g_volume = clamp01(g_volume); // the driver may write it directly
        auto& out = audio::output();
        if (out.gain() != g_volume) out.setGain(g_volume);
        if (out.paused() != g_paused) {
            if (g_paused)
                out.pauseAll();
            else
                out.resumeAll();
        }
    }

private:
    Engine& engine_;
    int hook_ = 0;
};
SALON_SYSTEM(SoundSystem);

} // namespace

namespace sound {
void setGlobalVolume(float volume) {
    g_volume = clamp01(volume);
    SoundSystem::apply();
}
float globalVolume() { return g_volume; }
void setGlobalPause(bool paused) {
    g_paused = paused;
    SoundSystem::apply();
}
bool globalPause() { return g_paused; }
void setListener(std::function<void(const Notice&)> listener) { g_listener = std::move(listener); }
} // namespace sound

// Takes a voice on first use, and a new one once another output is installed, where the old id
// means nothing.
int SoundSource::voice() {
    auto& out = audio::output();
    if (output_ != &out || voice_ == 0) {
        output_ = &out;
        voice_ = out.newVoice();
    }
    return voice_;
}

// Without a voice on the current output the value is just kept, and the next play() passes it on.
void SoundSource::setVolume(float v) {
    volume_ = clamp01(v);
    if (output_ == &audio::output() && voice_ != 0) output_->setVolume(voice_, volume_);
}

void SoundSource::play() {
    if (!isActiveAndEnabled() || clip.empty()) return;
    const std::string source = gameObject().path();
    notify(clip.name, source, "play");
    audio::output().play(voice(), clip.name, volume_, loop, source);
}

void SoundSource::playOneShot(const SoundAsset& oneShot, float volumeScale) {
    if (!isActiveAndEnabled() || oneShot.empty()) return;
    const std::string source = gameObject().path();
    notify(oneShot.name, source, "overlay");
    // The product is clamped again: volume 0.5 with scale 3 gives 1, not 1.5.
    audio::output().overlay(voice(), oneShot.name, clamp01(volume_ * volumeScale), source);
}

// Has no enabled check, unlike play(), so a disabled source can still be silenced.
void SoundSource::stop() {
    const std::string source = gameObject().path();
    notify("", source, "stop");
    audio::output().stop(voice(), source);
}

void SoundSource::playOneShotNamed(const std::string& oneShot) { playOneShot(SoundAsset{oneShot}); }

bool SoundSource::isPlaying() const {
    if (voice_ == 0 || output_ != &audio::output()) return false;
    return output_->playing(voice_);
}

void SoundSource::onEnable() {
    if (playOnAwake) play();
}

void SoundSource::onDisable() {
    if (isPlaying()) stop();
}

void SoundSource::onDestroy() {
    // Compared before it is followed, since a replaced output may no longer exist.
    if (voice_ != 0 && output_ == &audio::output()) output_->releaseVoice(voice_);
    voice_ = 0;
}

SALON_REFLECT(SoundSource, r) {
    r.field("clip", &SoundSource::clip);
    r.property<float>("volume", &SoundSource::volume, &SoundSource::setVolume);
    r.field("loop", &SoundSource::loop);
    r.field("playOnAwake", &SoundSource::playOnAwake);
    r.property<bool>("playing", &SoundSource::isPlaying, [](SoundSource* s, bool on) {
        if (on)
            s->play();
        else
            s->stop();
    });
    // Writes through these two fields skip the setters; the next apply() clamps the volume and
    // passes both on.
    r.staticField("globalVolume", &g_volume);
    r.staticField("globalPause", &g_paused);
    r.method("Play", &SoundSource::play);
    r.method("Stop", &SoundSource::stop);
    r.method("PlayOneShot", &SoundSource::playOneShotNamed);
}

} // namespace engine
