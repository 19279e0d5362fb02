// The game's executable.
//
//   salon [--headless] [--frames N]          the game; headless runs N frames and exits
//   salon --drive [--headless] ...           the automation driver on stdin/stdout
//   salon --replay FILE [--window] [--data DIR] [--shots DIR]   plays a recording back
//   common: --data DIR --seed N --size WxH --scene NAME --content DIR --record FILE
#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "app/driver/driver.h"
#include "app/driver/line_reader.h"
#include "app/game_host.h"
#include "app/launch.h"
#include "app/replay.h"
#include "engine/core/engine.h"
#include "platform/jobs.h"
#include "platform/platform.h"

namespace {

void usage() {
    std::fprintf(stderr, "usage: salon [--drive] [--headless] [--data DIR] [--seed N] [--size WxH] "
                         "[--scene NAME] [--frames N] [--content DIR] [--record FILE]\n"
                         "       salon --replay FILE [--window] [--data DIR] [--shots DIR]\n");
}

struct Options {
    app::LaunchOptions launch;
    bool drive = false;
    long frames = 60;
    std::string record;
    app::ReplayOptions replay;
    bool window = false; // --replay in a window
};

bool parse(int argc, char** argv, Options& o) {
    auto& config = o.launch.config;
    config.contentDir = app::gameContentDir();
    config.dataDir = "salon-data";
    bool dataGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.launch.headless = true;
        else if (a == "--drive")
            o.drive = true;
        else if (a == "--window")
            o.window = true;
        else if (a == "--data" && next(v)) {
            config.dataDir = v;
            dataGiven = true;
        } else if (a == "--content" && next(v))
            config.contentDir = v;
        else if (a == "--seed" && next(v))
            config.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--scene" && next(v))
            o.launch.scene = v;
        else if (a == "--frames" && next(v))
            o.frames = std::strtol(v.c_str(), nullptr, 10);
        else if (a == "--record" && next(v))
            o.record = v;
        else if (a == "--replay" && next(v))
            o.replay.file = v;
        else if (a == "--shots" && next(v))
            o.replay.shotsDir = v;
        else if (a == "--size" && next(v)) {
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 ||
                w > 16384 || h > 16384)
                return false;
            config.screenWidth = w;
            config.screenHeight = h;
        } else
            return false;
    }
    if (!o.replay.file.empty()) {
        // A replay takes its launch from the recording; only where it runs is chosen here.
        if (o.drive || !o.record.empty()) return false;
        if (dataGiven) o.replay.dataDir = config.dataDir;
        o.replay.headless = !o.window;
    } else if (o.window || !o.replay.shotsDir.empty()) {
        return false;
    }
    return true;
}

// Answers go to a private copy of stdout; stdout itself then points at stderr, so nothing
// the game or a library prints can end up between the answers.
std::FILE* takeStdoutForAnswers() {
    std::fflush(stdout);
    int fd = dup(STDOUT_FILENO);
    if (fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return nullptr;
    return fdopen(fd, "w");
}

// False once the reader is gone: the driver then ends as at the end of input.
bool answer(std::FILE* out, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    return std::fflush(out) == 0 && !std::ferror(out);
}

// Headless: read, answer, repeat; the clock moves only when a command steps it.
int driveHeadless(engine::Engine& eng, driver::Host& host, std::FILE* out, app::Recorder* rec) {
    driver::Driver d(eng, host);
    driver::LineReader reader(STDIN_FILENO, driver::Driver::kMaxLineBytes);
    std::string line;
    while (!d.quitRequested()) {
        auto r = reader.next(line);
        if (r == driver::LineReader::Result::End) break;
        const bool tooLong = r == driver::LineReader::Result::TooLong;
        if (!answer(out, app::answerRecorded(d, eng, line, tooLong, rec))) break;
    }
    return 0;
}

// Windowed: the game runs in real time; a reader thread queues lines, answered between frames.
int driveWindowed(engine::Engine& eng, app::GameHost& host, std::FILE* out, app::Recorder* rec) {
    struct Queue {
        std::mutex m;
        std::deque<std::pair<bool, std::string>> lines; // (too long, text)
        bool ended = false;
    };
    auto q = std::make_shared<Queue>();
    std::thread reader([q] {
        driver::LineReader r(STDIN_FILENO, driver::Driver::kMaxLineBytes);
        std::string line;
        while (true) {
            auto res = r.next(line);
            std::lock_guard g(q->m);
            if (res == driver::LineReader::Result::End) {
                q->ended = true;
                return;
            }
            q->lines.emplace_back(res == driver::LineReader::Result::TooLong, std::move(line));
        }
    });
    // The reader may sit in read() at exit; the process ends around it.
    reader.detach();
    driver::Driver d(eng, host);
    while (!d.quitRequested() && !host.windowClosed()) {
        std::deque<std::pair<bool, std::string>> batch;
        bool ended;
        {
            std::lock_guard g(q->m);
            batch.swap(q->lines);
            ended = q->ended;
        }
        bool gone = false;
        for (auto& [tooLong, text] : batch) {
            gone = !answer(out, app::answerRecorded(d, eng, text, tooLong, rec));
            if (d.quitRequested() || gone) break;
        }
        // Every line before the end of input was in this batch.
        if (gone || ended) break;
        if (d.quitRequested()) break;
        host.frame();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Pictures come and go with scenes (decoded pages, the driver's textures): a fixed mmap
    // threshold keeps every large block in its own mapping, returned to the system when it is
    // freed, instead of letting glibc raise the threshold and keep freed pages in its heaps.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    if (!o.replay.file.empty()) {
        const int status = app::replay(o.replay, stdout);
        std::fflush(nullptr);
        // A windowed replay's SDL and GL tear down with the process.
        if (o.window) std::_Exit(status);
        return status;
    }
    std::FILE* out = nullptr;
    // A reader that goes away must not kill us before the store is flushed.
    if (o.drive) std::signal(SIGPIPE, SIG_IGN);
    if (o.drive && !(out = takeStdoutForAnswers())) {
        std::perror("salon: cannot set up the answer stream");
        return 1;
    }
    std::string error;
    // The recording keeps the data folder as the run finds it, before the engine reads it.
    std::unique_ptr<app::Recorder> recorder;
    if (!o.record.empty()) {
        recorder = app::Recorder::open(o.record, o.launch, !o.launch.headless, &error);
        if (!recorder) {
            std::fprintf(stderr, "salon: %s\n", error.c_str());
            return 1;
        }
    }
    app::Game game;
    if (!app::launch(o.launch, game, &error)) {
        std::fprintf(stderr, "salon: %s\n", error.c_str());
        return 1;
    }
    engine::Engine& eng = *game.engine;
    app::GameHost& host = *game.host;
    if (recorder) {
        // A recorded run's clock and jobs follow its frames, so its replay can follow them.
        platform::device().setClock([&eng, start = recorder->launchTime()] {
            return start + static_cast<std::time_t>(eng.time().unscaledTime);
        });
        platform::jobs::setDeterministic(true);
        host.setRecorder(recorder.get());
    }
    // The game launches as on a device: its first frame runs before anything else.
    host.frame();

    int status = 0;
    if (o.drive) {
        status = o.launch.headless ? driveHeadless(eng, host, out, recorder.get())
                                   : driveWindowed(eng, host, out, recorder.get());
    } else if (o.launch.headless) {
        for (long i = 1; i < o.frames && !eng.quitRequested(); ++i)
            host.frame();
    } else {
        while (!host.windowClosed() && !eng.quitRequested())
            host.frame();
    }
    if (recorder) recorder->end(eng);
    eng.prefs().flush();
    platform::reset();
    if (o.drive && !host.headless()) {
        // The stdin reader thread may still be blocked in read(); do not wait for it.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
