// The game's executable.
//
//   salon [--headless] [--frames N]          the game; headless runs N frames and exits
//   salon --drive [--headless] ...           the automation driver on stdin/stdout
//   common: --data DIR --seed N --size WxH --scene NAME --content DIR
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
#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/draw/particles.h"
#include "engine/sound/sound.h"
#include "platform/events.h"
#include "platform/platform.h"
#if SALON_HAVE_RENDER
#include "engine/audio/openal/openal_output.h"
#endif

namespace {

void usage() {
    std::fprintf(stderr, "usage: salon [--drive] [--headless] [--data DIR] [--seed N] [--size WxH] "
                         "[--scene NAME] [--frames N] [--content DIR]\n");
}

struct Options {
    engine::Engine::Config config;
    bool drive = false, headless = false;
    std::string scene;
    long frames = 60;
};

bool parse(int argc, char** argv, Options& o) {
    o.config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    o.config.dataDir = "salon-data";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--drive")
            o.drive = true;
        else if (a == "--data" && next(v))
            o.config.dataDir = v;
        else if (a == "--content" && next(v))
            o.config.contentDir = v;
        else if (a == "--seed" && next(v))
            o.config.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--scene" && next(v))
            o.scene = v;
        else if (a == "--frames" && next(v))
            o.frames = std::strtol(v.c_str(), nullptr, 10);
        else if (a == "--size" && next(v)) {
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 ||
                w > 16384 || h > 16384)
                return false;
            o.config.screenWidth = w;
            o.config.screenHeight = h;
        } else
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

// Scene loads, sound requests and particle plays leave the game through the one event sink.
void connectEvents(engine::Engine& eng) {
    eng.scenes().onActiveSceneChanged([](const std::string&, const std::string& scene) {
        platform::events::emit("scene_load", {{"scene", scene}});
    });
    engine::sound::setListener([](const engine::sound::Notice& n) {
        platform::events::emit("sound", {{"clip", n.clip}, {"source", n.source}, {"mode", n.mode}});
    });
    engine::draw::setParticlesListener([](const std::string& source, const char* mode) {
        platform::events::emit("particles", {{"source", source}, {"mode", mode}});
    });
}

// Headless: read, answer, repeat; the clock moves only when a command steps it.
int driveHeadless(engine::Engine& eng, driver::Host& host, std::FILE* out) {
    driver::Driver d(eng, host);
    driver::LineReader reader(STDIN_FILENO, driver::Driver::kMaxLineBytes);
    std::string line;
    while (!d.quitRequested()) {
        auto r = reader.next(line);
        if (r == driver::LineReader::Result::End) break;
        const bool tooLong = r == driver::LineReader::Result::TooLong;
        if (!answer(out, tooLong ? driver::Driver::tooLongAnswer() : d.handle(line))) break;
    }
    return 0;
}

// Windowed: the game runs in real time; a reader thread queues lines, answered between frames.
int driveWindowed(engine::Engine& eng, app::GameHost& host, std::FILE* out) {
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
            gone = !answer(out, tooLong ? driver::Driver::tooLongAnswer() : d.handle(text));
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
    std::FILE* out = nullptr;
    // A reader that goes away must not kill us before the store is flushed.
    if (o.drive) std::signal(SIGPIPE, SIG_IGN);
    if (o.drive && !(out = takeStdoutForAnswers())) {
        std::perror("salon: cannot set up the answer stream");
        return 1;
    }
    // The game's own content draws from the built atlases; fixture content (--content) keeps
    // every asset name accepted.
    if (o.config.contentDir == std::string(SALON_SOURCE_DIR) + "/content")
        engine::assets::useGameAssets();
    engine::Engine eng(o.config);
    platform::configure({o.config.contentDir, o.config.dataDir, o.headless});
    connectEvents(eng);
#if SALON_HAVE_RENDER
    // Headless runs keep the recording output: no sound card is needed or touched.
    if (!o.headless) engine::audio::useDeviceOutput();
#endif

    // The first scene is built before the window opens, so its pages can decode while the
    // GL context comes up.
    try {
        if (o.scene.empty() && !eng.scenes().catalogue().empty())
            o.scene = eng.scenes().catalogue()[0];
        if (!o.scene.empty()) eng.scenes().loadNow(o.scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "salon: %s\n", e.what());
        return 1;
    }
    std::string error;
    auto host = app::GameHost::create(eng, o.headless, &error);
    if (!host) {
        std::fprintf(stderr, "salon: %s\n", error.c_str());
        return 1;
    }
    // The game launches as on a device: its first frame runs before anything else.
    host->frame();

    int status = 0;
    if (o.drive) {
        status = o.headless ? driveHeadless(eng, *host, out) : driveWindowed(eng, *host, out);
    } else if (o.headless) {
        for (long i = 1; i < o.frames && !eng.quitRequested(); ++i)
            host->frame();
    } else {
        while (!host->windowClosed() && !eng.quitRequested())
            host->frame();
    }
    eng.prefs().flush();
    platform::reset();
    if (o.drive && !host->headless()) {
        // The stdin reader thread may still be blocked in read(); do not wait for it.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
