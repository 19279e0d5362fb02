/*
 * Turns sound requests into voice changes and, in the Recorder, works out from clip lengths and
 * the clock whether a voice still sounds. play(), overlay() and stop() report the request first
 * and only then call the back end's virtual hooks, so the listener also hears of requests whose
 * clip is missing. The Recorder keeps start and end times on a clock that stands still during a
 * pause. One current output is shared through output() and setOutput().
 */
#include "engine/audio/output.h"

#include "engine/assets/catalogue.h"
#include "engine/audio/clip.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::audio {

const char* modeName(PlayMode mode) {
    switch (mode) {
    case PlayMode::Play:
        return "play";
    case PlayMode::Overlay:
        return "overlay";
    case PlayMode::Stop:
        return "stop";
    }
    return "play";
}

double AudioOutput::now() const {
    Engine* e = Engine::currentOrNull();
    return e ? e->time().unscaledTime : 0.0;
}

bool AudioOutput::known(const std::string& clip, const std::string& source) {
    if (clip.empty()) return false;
    if (assets::exists(AssetKind::Sound, clip)) return true;
    if (!reportedMissing_[clip]) {
        reportedMissing_[clip] = true;
        log::warn("content error: missing sound \"" + clip + "\"" +
                  (source.empty() ? "" : " played by " + source) + "; playing nothing");
    }
    return false;
}

// Takes the event by value because callers pass 0 as its time and the stamp is set here.
// requested() runs before the listener, so a Recorder already holds the event when the listener
// sees it.
void AudioOutput::notify(SoundEvent e) {
    e.time = now();
    requested(e);
    if (listener_) listener_(e);
}

void AudioOutput::play(int voice, const std::string& clip, float volume, bool loop,
                       const std::string& source) {
    notify({0, PlayMode::Play, voice, clip, source, volume, loop});
    if (known(clip, source))
        startVoice(voice, clip, volume, loop);
    else
        stopVoice(voice); // the voice's clip is replaced by nothing
}

void AudioOutput::overlay(int voice, const std::string& clip, float volume,
                          const std::string& source) {
    notify({0, PlayMode::Overlay, voice, clip, source, volume, false});
    if (known(clip, source)) startOneShot(voice, clip, volume);
}

void AudioOutput::stop(int voice, const std::string& source) {
    notify({0, PlayMode::Stop, voice, {}, source, 1, false});
    stopVoice(voice);
}

// --- Recorder ---

double Recorder::clipSeconds(const std::string& clip) {
    auto it = lengths_.find(clip);
    if (it != lengths_.end()) return it->second;
    double seconds = 0; // no file: silent, ends at once
    if (auto* info = assets::catalogue().clip(clip)) {
        // Its length and the checks of its file; playing() needs no samples.
        std::string why;
        if (!audio::clipSeconds(info->path, seconds, &why))
            log::warn("content error: sound \"" + clip + "\" (" + info->path +
                      ") cannot be played: " + why);
    }
    // Stored even when it is 0 after a failure, so the file is not read again and the warning is
    // not repeated.
    lengths_[clip] = seconds;
    return seconds;
}

// With no earlier pause, pausing at 10 and resuming at 14 makes pausedTotal_ 4: the result stays
// at 10 during the pause and is 11 when now() is 15.
double Recorder::playTime() const { return (paused_ ? pausedAt_ : now()) - pausedTotal_; }

void Recorder::startVoice(int voice, const std::string& clip, float volume, bool loop) {
    Voice& v = voices_[voice];
    v.clip = clip;
    v.start = playTime();
    v.length = clipSeconds(clip);
    v.loop = loop;
    v.active = true;
    v.volume = volume;
}

void Recorder::startOneShot(int voice, const std::string& clip, float /*volume*/) {
    voices_[voice].oneShotEnds.push_back(playTime() + clipSeconds(clip));
}

void Recorder::stopVoice(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.active = false;
    it->second.oneShotEnds.clear();
}

void Recorder::setVolume(int voice, float volume) { voices_[voice].volume = volume; }

float Recorder::volume(int voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 1.0f : it->second.volume;
}

bool Recorder::playing(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    const double t = playTime();
    // A loop sounds until stopped unless its length is 0; a clip started at 5 with length 2 sounds
    // up to, but not at, 7. Nothing clears active when a clip runs out, so the time test decides.
    if (v.active && (v.loop ? v.length > 0 : t < v.start + v.length)) return true;
    for (double end : v.oneShotEnds)
        if (t < end) return true;
    return false;
}

void Recorder::pauseAll() {
    if (paused_) return;
    paused_ = true;
    pausedAt_ = now();
}

void Recorder::resumeAll() {
    if (!paused_) return;
    paused_ = false;
    pausedTotal_ += now() - pausedAt_;
}

namespace {
std::unique_ptr<AudioOutput>& current() {
    static std::unique_ptr<AudioOutput> out = std::make_unique<Recorder>();
    return out;
}
} // namespace

AudioOutput& output() { return *current(); }

void setOutput(std::unique_ptr<AudioOutput> out) {
    // Null installs a fresh Recorder, so output() has an object to return. The old output is
    // destroyed here, so references taken from output() earlier must not be used afterwards.
    current() = out ? std::move(out) : std::make_unique<Recorder>();
}

} // namespace engine::audio
