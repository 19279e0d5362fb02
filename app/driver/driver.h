// The automation driver: plays the game by commands, one JSON object per line in, one per
// line out (the protocol is docs/driver.md).
//
//   driver::Driver d(engine, host);
//   std::string answer = d.handle(R"({"cmd": "find", "path": "Canvas/Menu/PlayBtn"})");
//
// The driver owns no loop: handle() answers one request, stepping frames through the host
// when the command steps. The host decides what a frame is (a fixed 1/60 s headless, real
// time in the window), so the same driver serves stdin, the window and the browser.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace driver {

class Host {
public:
    virtual ~Host() = default;
    virtual bool headless() const = 0;
    // Runs one frame of the game (headless: exactly 1/60 s of game time).
    virtual void frame() = 0;
    // Writes the current frame as PNG. "" on success, else one sentence saying why not.
    virtual std::string screenshot(const std::string& file, int& width, int& height) = 0;
    virtual int drawCalls() const = 0; // of the last drawn frame; 0 before any
    // Presses the window's or the page's own mouse and touch gave the game (none headless).
    struct Presses {
        int mouse = 0, touch = 0;
    };
    virtual Presses presses() const { return {}; }
};

// What `state` answers: a digest of every object, component field, static field and saved
// value, so two runs can be compared (app/driver/state_commands.cpp says what it covers).
struct StateSummary {
    std::string digest;
    long long objects = 0, components = 0;
};
StateSummary summarizeState(engine::Engine& engine);

class Driver {
public:
    static constexpr size_t kMaxLineBytes = 1 << 20;

    Driver(engine::Engine& engine, Host& host);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Answers one request line (without its newline). Never throws.
    std::string handle(std::string_view line);
    // The answer to a line that was cut off at kMaxLineBytes.
    static std::string tooLongAnswer();
    // After `quit`: the store is flushed and the process should exit 0.
    bool quitRequested() const;

    struct State;

private:
    std::unique_ptr<State> state_;
    std::shared_ptr<State*> aliveToken_;
};

} // namespace driver
