#include "engine/audio/openal/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/assets/catalogue.h"
#include "engine/audio/clip.h"
#include "engine/core/log.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine::audio {

namespace {

// One-shots share a pool; past this many at once the oldest is cut off.
constexpr size_t kMaxOneShots = 24;

class OpenALOutput final : public AudioOutput {
public:
    ~OpenALOutput() override {
        for (auto& [voice, src] : mains_)
            alDeleteSources(1, &src);
        for (auto& s : oneShots_)
            alDeleteSources(1, &s.source);
        for (auto& [name, buf] : buffers_)
            if (buf) alDeleteBuffers(1, &buf);
        alcMakeContextCurrent(nullptr);
        if (context_) alcDestroyContext(context_);
        if (device_) alcCloseDevice(device_);
    }

    bool open(std::string* error) {
        device_ = openQuietly();
        if (!device_) {
            if (error) *error = "no sound device could be opened";
            return false;
        }
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            if (error) *error = "the sound device refused a context";
            return false;
        }
        alListenerf(AL_GAIN, gain_);
        return true;
    }

    const char* name() const override { return "openal"; }

    void setVolume(int voice, float volume) override {
        if (auto it = mains_.find(voice); it != mains_.end())
            alSourcef(it->second, AL_GAIN, std::max(0.0f, volume));
    }

    bool playing(int voice) const override {
        auto sounding = [&](ALuint src) {
            ALint state = AL_STOPPED;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            return state == AL_PLAYING || (paused_ && state == AL_PAUSED);
        };
        if (auto it = mains_.find(voice); it != mains_.end() && sounding(it->second)) return true;
        for (const auto& s : oneShots_)
            if (s.voice == voice && sounding(s.source)) return true;
        return false;
    }

    void pauseAll() override {
        if (paused_) return;
        paused_ = true;
        forEachSource([](ALuint src) {
            ALint state = AL_STOPPED;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcePause(src);
        });
    }

    void resumeAll() override {
        if (!paused_) return;
        paused_ = false;
        forEachSource([](ALuint src) {
            ALint state = AL_STOPPED;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            if (state == AL_PAUSED) alSourcePlay(src);
        });
    }

    bool paused() const override { return paused_; }
    void setGain(float gain) override {
        gain_ = std::clamp(gain, 0.0f, 1.0f);
        alListenerf(AL_GAIN, gain_);
    }
    float gain() const override { return gain_; }

    void update() override {
        // Finished one-shots give their source back.
        oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                       [](const OneShot& s) {
                                           ALint state = AL_STOPPED;
                                           alGetSourcei(s.source, AL_SOURCE_STATE, &state);
                                           if (state != AL_STOPPED) return false;
                                           alDeleteSources(1, &s.source);
                                           return true;
                                       }),
                        oneShots_.end());
    }

protected:
    void startVoice(int voice, const std::string& clip, float volume, bool loop) override {
        ALuint buffer = bufferFor(clip);
        ALuint src = mainSource(voice);
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        if (!buffer) return;
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(src, AL_GAIN, std::max(0.0f, volume));
        alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        play(src);
    }

    void startOneShot(int voice, const std::string& clip, float volume) override {
        ALuint buffer = bufferFor(clip);
        if (!buffer) return;
        update();
        if (oneShots_.size() >= kMaxOneShots) {
            alDeleteSources(1, &oneShots_.front().source);
            oneShots_.erase(oneShots_.begin());
        }
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) return;
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcef(src, AL_GAIN, std::max(0.0f, volume));
        oneShots_.push_back({voice, src});
        play(src);
    }

    void stopVoice(int voice) override {
        if (auto it = mains_.find(voice); it != mains_.end()) alSourceStop(it->second);
        for (auto& s : oneShots_)
            if (s.voice == voice) alSourceStop(s.source);
        update();
    }

private:
    // With no sound card the driver libraries print a screenful while failing; the single
    // fallback line says it better.
    static ALCdevice* openQuietly() {
#ifndef __EMSCRIPTEN__
        std::fflush(stderr);
        int saved = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        ALCdevice* d = alcOpenDevice(nullptr);
        if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
        if (null >= 0) close(null);
        if (saved >= 0) close(saved);
        return d;
#else
        return alcOpenDevice(nullptr);
#endif
    }

    struct OneShot {
        int voice;
        ALuint source;
    };

    void play(ALuint src) {
        alSourcePlay(src);
        if (paused_) alSourcePause(src); // started during the pause: sounds on resume
    }

    template <class F> void forEachSource(F fn) {
        for (auto& [voice, src] : mains_)
            fn(src);
        for (auto& s : oneShots_)
            fn(s.source);
    }

    ALuint mainSource(int voice) {
        auto it = mains_.find(voice);
        if (it != mains_.end()) return it->second;
        ALuint src = 0;
        alGenSources(1, &src);
        mains_[voice] = src;
        return src;
    }

    // Decoded once per clip; a clip that does not decode is logged once and stays silent.
    ALuint bufferFor(const std::string& clip) {
        auto it = buffers_.find(clip);
        if (it != buffers_.end()) return it->second;
        ALuint buffer = 0;
        const assets::ClipInfo* info = assets::catalogue().clip(clip);
        Clip decoded;
        std::string why = "it is not in the asset manifest";
        if (info && loadClip(info->path, decoded, &why) && decoded.channels <= 2 &&
            !decoded.samples.empty()) {
            alGenBuffers(1, &buffer);
            alBufferData(buffer, decoded.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                         decoded.samples.data(),
                         static_cast<ALsizei>(decoded.samples.size() * sizeof(int16_t)),
                         decoded.sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &buffer);
                buffer = 0;
                why = "the sound device refused its samples";
            }
        } else if (info && decoded.channels > 2) {
            why = "it has more than two channels";
        }
        if (!buffer)
            log::warn("content error: sound \"" + clip + "\"" +
                      (info ? " (" + info->path + ")" : std::string()) +
                      " cannot be played: " + why);
        buffers_[clip] = buffer;
        return buffer;
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::map<int, ALuint> mains_;
    std::vector<OneShot> oneShots_;
    std::map<std::string, ALuint> buffers_;
    bool paused_ = false;
    float gain_ = 1;
};

} // namespace

std::unique_ptr<AudioOutput> openOpenAL(std::string* error) {
    auto out = std::make_unique<OpenALOutput>();
    if (!out->open(error)) return nullptr;
    return out;
}

bool useDeviceOutput() {
    std::string why;
    auto out = openOpenAL(&why);
    if (!out) {
        log::info("Audio : " + why + "; sounds are recorded, not played");
        return false;
    }
    setOutput(std::move(out));
    return true;
}

} // namespace engine::audio
