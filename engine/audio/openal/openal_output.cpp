/*
 * Plays clips through OpenAL. Each voice keeps one lasting source for its main clip, while
 * one-shots take short-lived sources, and both draw on one buffer per clip. startVoice() and
 * startOneShot() ask bufferFor() for it; when the samples are not there yet the play is set aside,
 * a worker thread decodes the file, and update() collects the result and starts what was waiting.
 * So a first play sounds only if update() keeps being called. The worker touches just the
 * decoder's queues, under its mutex; the OpenAL calls stay on the caller's thread.
 */
#include "engine/audio/openal/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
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

// A clip's samples, or why it cannot be played.
struct DecodedClip {
    std::string clip, path;
    Clip samples;
    std::string why; // empty when the samples play
};

// why ends up empty only for a clip keepBuffer() can upload, which has a mono and a stereo format
// and no other.
DecodedClip decodeClip(std::string clip, std::string path) {
    DecodedClip d{std::move(clip), std::move(path), {}, {}};
    if (!loadClip(d.path, d.samples, &d.why)) return d;
    if (d.samples.channels > 2)
        d.why = "it has more than two channels";
    else if (d.samples.samples.empty())
        d.why = "it holds no samples";
    return d;
}

// Decoding a whole Ogg file takes milliseconds, too long for the frame: one worker thread,
// started at the first request, decodes clips in the order asked and hands them back at
// take(). The browser build has no threads; there a request decodes at once.
class ClipDecoder {
public:
    ~ClipDecoder() {
        {
            // Set under the lock so the worker cannot miss it between testing its condition and
            // going to sleep.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        // A decode under way is finished first, but clips still queued are dropped. Without the
        // join, destroying a running std::thread would end the program.
        if (worker_.joinable()) worker_.join();
    }

    // Nullopt when the decode went to the worker; the clip itself when it was decoded here.
    std::optional<DecodedClip> request(const std::string& clip, const std::string& path) {
#ifdef __EMSCRIPTEN__
        return decodeClip(clip, path);
#else
        {
            std::lock_guard lock(mutex_);
            waiting_.emplace_back(clip, path);
            if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
        return std::nullopt;
#endif
    }

    // The decodes finished since the last call.
    std::vector<DecodedClip> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(done_, {});
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Sleeps with the mutex released. The condition is tested before the first sleep too,
            // so a request made earlier is not lost.
            wake_.wait(lock, [&] { return quit_ || !waiting_.empty(); });
            if (quit_) return;
            auto [clip, path] = std::move(waiting_.front());
            waiting_.pop_front();
            // Decoding runs unlocked, so request() and take() do not wait for it.
            lock.unlock();
            DecodedClip decoded = decodeClip(std::move(clip), std::move(path));
            lock.lock();
            done_.push_back(std::move(decoded));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, std::string>> waiting_; // clip, path
    std::vector<DecodedClip> done_;
    bool quit_ = false;
    std::thread worker_;
};

// A clip's first play waits for its samples from the decoder and starts at the first update()
// after they arrive; meanwhile the voice counts as playing, and a stop or a newer play on it
// cancels the start. Later plays of the clip start at once from its kept buffer.
class OpenALOutput final : public AudioOutput {
public:
    // Sources go before buffers because OpenAL will not delete a buffer still attached to a
    // source, and the context is released before it is destroyed. This also serves an open() that
    // failed half way: the maps are empty then, and the handles are tested.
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
        // A waiting play takes the new volume when it starts. One-shots keep the volume they were
        // started with.
        if (auto it = waitingMains_.find(voice); it != waitingMains_.end())
            it->second.volume = volume;
        if (auto it = mains_.find(voice); it != mains_.end())
            alSourcef(it->second, AL_GAIN, std::max(0.0f, volume));
    }

    bool playing(int voice) const override {
        auto sounding = [&](ALuint src) {
            ALint state = AL_STOPPED;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            // Under pauseAll() a paused source still counts as playing, since it will go on at
            // resume.
            return state == AL_PLAYING || (paused_ && state == AL_PAUSED);
        };
        if (waitingMains_.count(voice)) return true;
        for (const auto& w : waitingOneShots_)
            if (w.voice == voice) return true;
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
            // Only sounding sources are paused, so resumeAll() can go by the paused state and
            // leaves finished ones silent.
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
        for (DecodedClip& decoded : decoder_.take())
            keepBuffer(std::move(decoded));
        startWaitingClips();
        reclaimOneShots();
    }

protected:
    void startVoice(int voice, const std::string& clip, float volume, bool loop) override {
        ALuint src = mainSource(voice);
        // A source must be stopped before its buffer can be changed. The old sound ends here even
        // when the new clip is still to be decoded or cannot be played.
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        waitingMains_.erase(voice);
        std::optional<ALuint> buffer = bufferFor(clip);
        if (!buffer) {
            waitingMains_[voice] = {voice, clip, volume, loop};
            return;
        }
        if (!*buffer) return;
        alSourcei(src, AL_BUFFER, static_cast<ALint>(*buffer));
        alSourcef(src, AL_GAIN, std::max(0.0f, volume));
        alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        play(src);
    }

    void startOneShot(int voice, const std::string& clip, float volume) override {
        std::optional<ALuint> buffer = bufferFor(clip);
        if (!buffer) {
            waitingOneShots_.push_back({voice, clip, volume, false});
            return;
        }
        if (!*buffer) return;
        // Finished sources are given back before counting, so they do not cost a sounding one its
        // place.
        reclaimOneShots();
        // New ones are added at the back, so the front is the oldest: with 24 held, the next play
        // cuts it off.
        if (oneShots_.size() >= kMaxOneShots) {
            alDeleteSources(1, &oneShots_.front().source);
            oneShots_.erase(oneShots_.begin());
        }
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) return;
        alSourcei(src, AL_BUFFER, static_cast<ALint>(*buffer));
        alSourcef(src, AL_GAIN, std::max(0.0f, volume));
        oneShots_.push_back({voice, src});
        play(src);
    }

    // Cancels waiting plays as well as sounding ones. The main source is kept for the next play;
    // stopped one-shots are returned at once.
    void stopVoice(int voice) override {
        waitingMains_.erase(voice);
        std::erase_if(waitingOneShots_, [&](const Waiting& w) { return w.voice == voice; });
        if (auto it = mains_.find(voice); it != mains_.end()) alSourceStop(it->second);
        for (auto& s : oneShots_)
            if (s.voice == voice) alSourceStop(s.source);
        reclaimOneShots();
    }

private:
    // Finished one-shots give their source back.
    void reclaimOneShots() {
        oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                       [](const OneShot& s) {
                                           // The predicate deletes the source as it answers, which
                                           // works because remove_if asks once per element. A
                                           // paused source is not stopped, so a pause does not
                                           // lose its one-shots.
                                           ALint state = AL_STOPPED;
                                           alGetSourcei(s.source, AL_SOURCE_STATE, &state);
                                           if (state != AL_STOPPED) return false;
                                           alDeleteSources(1, &s.source);
                                           return true;
                                       }),
                        oneShots_.end());
    }

    // With no sound card the driver libraries print a screenful while failing; the single
    // fallback line says it better.
    static ALCdevice* openQuietly() {
#ifndef __EMSCRIPTEN__
        // Flushed first so that text already buffered still reaches the real stderr.
        std::fflush(stderr);
        int saved = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        // Swaps the descriptor itself, so output from inside the libraries is caught as well; this
        // holds for the whole process until the next dup2. If either descriptor is missing, stderr
        // is left alone and the device is opened all the same.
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

    // Made at the voice's first play and kept until the destructor, so later plays and setVolume()
    // find the same source.
    ALuint mainSource(int voice) {
        auto it = mains_.find(voice);
        if (it != mains_.end()) return it->second;
        ALuint src = 0;
        alGenSources(1, &src);
        mains_[voice] = src;
        return src;
    }

    // The clip's buffer, decoded once per clip: 0 when it cannot play (logged once), nullopt
    // while its samples are on the way.
    std::optional<ALuint> bufferFor(const std::string& clip) {
        // A stored 0 is found here too, so a clip that failed is neither decoded nor logged again.
        if (auto it = buffers_.find(clip); it != buffers_.end()) return it->second;
        const assets::ClipInfo* info = assets::catalogue().clip(clip);
        if (!info) return keepBuffer({clip, {}, {}, "it is not in the asset manifest"});
        // A clip already on its way is not queued twice; three plays in a row while it decodes
        // make one request.
        if (!decoding_.insert(clip).second) return std::nullopt;
        if (auto decoded = decoder_.request(clip, info->path))
            return keepBuffer(std::move(*decoded));
        return std::nullopt;
    }

    ALuint keepBuffer(DecodedClip decoded) {
        decoding_.erase(decoded.clip);
        ALuint buffer = 0;
        const Clip& c = decoded.samples;
        if (decoded.why.empty()) {
            alGenBuffers(1, &buffer);
            // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, 176400
            // bytes. OpenAL copies them, so decoded may go when this returns.
            alBufferData(buffer, c.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                         c.samples.data(), static_cast<ALsizei>(c.samples.size() * sizeof(int16_t)),
                         c.sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &buffer);
                buffer = 0;
                decoded.why = "the sound device refused its samples";
            }
        }
        if (!buffer)
            log::warn("content error: sound \"" + decoded.clip + "\"" +
                      (decoded.path.empty() ? std::string() : " (" + decoded.path + ")") +
                      " cannot be played: " + decoded.why);
        // Stored even when it is 0, so plays waiting for a clip that failed become ready and are
        // dropped instead of waiting for ever.
        buffers_[decoded.clip] = buffer;
        return buffer;
    }

    // Clips whose samples have come in start now, with the volume they have been given since
    // and under the pause if one is on.
    void startWaitingClips() {
        auto ready = [&](const Waiting& w) { return buffers_.count(w.clip) > 0; };
        // Collected first and started after, because startVoice() erases from waitingMains_ itself
        // and would upset this walk.
        std::vector<Waiting> starting;
        for (auto it = waitingMains_.begin(); it != waitingMains_.end();) {
            if (ready(it->second)) {
                starting.push_back(std::move(it->second));
                it = waitingMains_.erase(it);
            } else {
                ++it;
            }
        }
        for (const Waiting& w : starting)
            startVoice(w.voice, w.clip, w.volume, w.loop);
        starting.clear();
        // Puts the ready ones in front and keeps both groups in the order they were asked for, so
        // one-shots start in turn.
        auto firstWaiting =
            std::stable_partition(waitingOneShots_.begin(), waitingOneShots_.end(), ready);
        starting.assign(std::make_move_iterator(waitingOneShots_.begin()),
                        std::make_move_iterator(firstWaiting));
        waitingOneShots_.erase(waitingOneShots_.begin(), firstWaiting);
        for (const Waiting& w : starting)
            startOneShot(w.voice, w.clip, w.volume);
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::map<int, ALuint> mains_;
    std::vector<OneShot> oneShots_;
    // Clip name to buffer; 0 marks a clip that cannot play. Buffers are kept until the destructor.
    std::map<std::string, ALuint> buffers_;
    // A play or one-shot whose clip is still decoding.
    struct Waiting {
        int voice;
        std::string clip;
        float volume;
        bool loop;
    };
    std::map<int, Waiting> waitingMains_;
    std::vector<Waiting> waitingOneShots_;
    std::set<std::string> decoding_;
    ClipDecoder decoder_; // last: joined before the rest goes
    bool paused_ = false;
    float gain_ = 1;
};

} // namespace

std::unique_ptr<AudioOutput> openOpenAL(std::string* error) {
    auto out = std::make_unique<OpenALOutput>();
    // Returning null destroys out, which closes whatever open() had opened.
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
