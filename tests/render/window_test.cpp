// The window path (SDL2 + GLES 2) on a private Xvfb display: it opens at the game's shape,
// draws the same pixels as the headless path, reads them back after present, and maps
// window points to the screen. Runs in a child process so SDL and X stay out of the others.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/render/frame.h"
#include "render_support.h"

// SDL starts D-Bus, whose connection cache is never freed; under the leak checker that is
// not ours to report. (Read only by sanitizer builds.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Starts Xvfb on a free display; 0 when it cannot (not installed).
pid_t startXvfb(int& display) {
    for (display = 91; display < 120; ++display)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
            break;
    const std::string name = ":" + std::to_string(display);
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "800x1280x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(socket)) return pid;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return 0; // exited: not installed
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
}

[[noreturn]] void windowDrawsAndReadsBack(int display) {
    ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    std::string error;
    // 540 x 960 fits the 1280 px tall screen unscaled.
    auto frame = engine::render::Frame::create({}, &error);
    if (!frame) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(10);
    }
    if (frame->context().headless() || !frame->context().window()) std::exit(11);
    if (frame->context().width() != 540 || frame->context().height() != 960) std::exit(12);
    auto list = rtest::listOn({0, 0, 1, 1});
    list.quads.push_back(rtest::rect(0, 0, 270, 960, {1, 0, 0, 1}));
    for (int i = 0; i < 3; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        frame->render(list);
        frame->present();
    }
    rtest::Picture p;
    if (!frame->capture(p.rgba, p.w, p.h) || p.w != 540 || p.h != 960) std::exit(13);
    if (!rtest::near(p, 100, 500, rtest::kRed) || !rtest::near(p, 400, 500, rtest::kBlue))
        std::exit(14);
    if (frame->stats().drawCalls != 1) std::exit(15);
    const engine::Vec2 s = frame->windowToScreen({270, 480});
    if (std::abs(s.x - 270) > 0.5f || std::abs(s.y - 480) > 0.5f) std::exit(16);
    std::exit(0);
}

} // namespace

TEST(Window, OpensDrawsAndReadsBackOnXvfb) {
    // The child process runs this body again: it finds the parent's display in the
    // environment instead of starting a server of its own.
    constexpr const char* kEnv = "SALON_TEST_XVFB_DISPLAY";
    int display = 0;
    pid_t xvfb = 0;
    if (const char* given = std::getenv(kEnv)) {
        display = std::atoi(given);
    } else {
        xvfb = startXvfb(display);
        if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
        ::setenv(kEnv, std::to_string(display).c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(windowDrawsAndReadsBack(display), ::testing::ExitedWithCode(0), "");
    if (xvfb) {
        ::unsetenv(kEnv);
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
}

TEST(Window, NoDisplayFailsWithOneSentenceNamingTheWayOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("DISPLAY", ":119", 1); // nothing listens there
            ::unsetenv("WAYLAND_DISPLAY");
            std::string error;
            auto frame = engine::render::Frame::create({}, &error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(frame == nullptr && error.find("--headless") != std::string::npos ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "--headless");
}
