// Sound output behind one small interface. Each sound source owns a voice: play() puts a
// clip on it (cutting off the voice's clip), overlay() adds a one-shot over whatever the
// voice sounds, stop() silences the voice. A global gain and a global pause act on all.
//
// Back ends: Recorder (here: keeps every request with its time and source, for tests, the
// driver and machines without a sound card) and OpenAL (engine/audio/openal, in
// salon_audio). Main thread only.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

enum class PlayMode { Play, Overlay, Stop };
const char* modeName(PlayMode mode); // "play", "overlay", "stop"

struct SoundEvent {
    double time = 0; // the engine's unscaled seconds (0 without a running engine)
    PlayMode mode = PlayMode::Play;
    int voice = 0;
    std::string clip;   // empty for stop
    std::string source; // who asked, e.g. the object path of the sound source
    float volume = 1;
    bool loop = false;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual const char* name() const = 0;

    int newVoice() { return nextVoice_++; }
    void releaseVoice(int voice) { stopVoice(voice); }

    // A clip the build does not hold plays nothing and is logged once per name; the request
    // still reaches the listener.
    void play(int voice, const std::string& clip, float volume, bool loop,
              const std::string& source = {});
    void overlay(int voice, const std::string& clip, float volume, const std::string& source = {});
    void stop(int voice, const std::string& source = {});

    virtual void setVolume(int voice, float volume) = 0; // the voice's main clip
    virtual bool playing(int voice) const = 0;           // its clip or a one-shot sounds
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual bool paused() const = 0;
    virtual void setGain(float gain) = 0; // global volume, 0..1
    virtual float gain() const = 0;
    // Once a frame: reclaim finished one-shots; a device output also starts here the clips
    // whose first play waited for their samples (playing() is true meanwhile).
    virtual void update() {}

    // Sees every play, overlay and stop request, in order (the driver's sound events).
    void setListener(std::function<void(const SoundEvent&)> listener) {
        listener_ = std::move(listener);
    }

protected:
    virtual void startVoice(int voice, const std::string& clip, float volume, bool loop) = 0;
    virtual void startOneShot(int voice, const std::string& clip, float volume) = 0;
    virtual void stopVoice(int voice) = 0;
    virtual void requested(const SoundEvent&) {} // every request, before it plays
    double now() const;

private:
    bool known(const std::string& clip, const std::string& source);
    void notify(SoundEvent e);
    int nextVoice_ = 1;
    std::function<void(const SoundEvent&)> listener_;
    std::map<std::string, bool> reportedMissing_;
};

// Keeps what was asked and answers playing() from clip lengths, so tests and headless runs
// behave like a real device.
class Recorder : public AudioOutput {
public:
    const char* name() const override { return "recorder"; }
    const std::vector<SoundEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    // Clip lengths come from the catalogue's files; tests may set them.
    void setClipSeconds(const std::string& clip, double seconds) { lengths_[clip] = seconds; }
    double clipSeconds(const std::string& clip);

    void setVolume(int voice, float volume) override;
    float volume(int voice) const;
    bool playing(int voice) const override;
    void pauseAll() override;
    void resumeAll() override;
    bool paused() const override { return paused_; }
    void setGain(float gain) override { gain_ = gain; }
    float gain() const override { return gain_; }

protected:
    void requested(const SoundEvent& e) override { events_.push_back(e); }
    void startVoice(int voice, const std::string& clip, float volume, bool loop) override;
    void startOneShot(int voice, const std::string& clip, float volume) override;
    void stopVoice(int voice) override;

private:
    struct Voice {
        std::string clip;
        double start = 0, length = 0;
        bool loop = false, active = false;
        float volume = 1;
        std::vector<double> oneShotEnds;
    };
    double playTime() const; // now() less the time spent paused
    std::vector<SoundEvent> events_;
    std::map<int, Voice> voices_;
    std::map<std::string, double> lengths_;
    bool paused_ = false;
    double pausedAt_ = 0, pausedTotal_ = 0;
    float gain_ = 1;
};

// The game's sound output: a Recorder until the app installs a device back end.
AudioOutput& output();
void setOutput(std::unique_ptr<AudioOutput> out);

} // namespace engine::audio
