// Recordings of a play-through and their replays, for bug reports: `--record FILE` writes
// the launch (seed, screen, scene, content, the data folder's files, the clock) and then
// every driver request and answer with the frame it came at, and, for a run in a window,
// every frame's step and the window's touches. `salon --replay FILE` launches the same game
// from that and plays the file back frame by frame, comparing each answer and the final
// state (the driver's `state` digest); the screenshots it retakes are byte-identical. The
// format is in docs/driver.md ("Replays").
//
// A recording is written line by line and flushed, so a run that crashes leaves a file that
// replays up to its last request.
#pragma once
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {
class Engine;
}
namespace driver {
class Driver;
}

namespace app {

struct LaunchOptions;

class Recorder {
public:
    // Opens `file` and writes the header. Call before the engine reads the data folder, so
    // the files recorded are those the run starts from. `windowClock`: frames run on the
    // real clock (their steps are recorded). Null with the reason in *error.
    static std::unique_ptr<Recorder> open(const std::string& file, const LaunchOptions& launch,
                                          bool windowClock, std::string* error);
    ~Recorder();

    // The wall time of the launch: the run's local clock is this plus its game seconds.
    std::time_t launchTime() const { return launch_; }

    void request(long long frame, std::string_view line, bool tooLong);
    void answer(long long frame, const std::string& answer);
    void touch(long long frame, engine::input::PointerAction action, engine::Vec2 screen);
    void step(long long frame, float dt);
    void end(engine::Engine& engine);

private:
    Recorder() = default;
    void write(const std::string& line);
    std::FILE* out_ = nullptr;
    std::string file_;
    std::time_t launch_ = 0;
    bool failed_ = false, ended_ = false;
};

// Answers one request line through the driver, recording it and its answer when recording.
std::string answerRecorded(driver::Driver& driver, engine::Engine& engine, std::string_view line,
                           bool tooLong, Recorder* recorder);

struct ReplayOptions {
    std::string file;
    std::string dataDir;  // empty: a new folder under the temporary folder
    std::string shotsDir; // empty: <data>/shots
    bool headless = true;
};

// Plays the recording back; writes one JSON line with the outcome to `out`. 0 when every
// answer, frame and the final state matched, 1 when the replay went another way, 2 when the
// file cannot be replayed.
int replay(const ReplayOptions& options, std::FILE* out);

} // namespace app
