// The preference store's background writer: the newest copy wins and an older one never
// lands after a newer, a failing write is reported (once) and retried, flush() returns only
// once the newest values are on disk, and a process killed while its frames hand copies over
// always leaves a whole store of one of them (run under ThreadSanitizer, "threads" label).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/background_writer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "support/killed_child.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using engine::BackgroundWriter;
using engine::Prefs;

namespace {

// A door a write waits behind until the test opens it.
class Gate {
public:
    // Notified under the lock: a passer may destroy the gate as soon as it is through, so
    // open() must not touch it after letting go of the lock.
    void open() {
        std::lock_guard g(m_);
        open_ = true;
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock l(m_);
        cv_.wait(l, [&] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

std::vector<std::string> prefsLines() {
    std::vector<std::string> out;
    for (auto& l : engine::log::since(0))
        if (l.rfind("Prefs:", 0) == 0) out.push_back(l);
    return out;
}

class StoreWriter : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setEcho(false);
        engine::log::clear();
    }
    const testsupport::ScratchFolder scratch{"salon_store_writer"};
    fs::path dir() const { return scratch.path() / "data"; }
};

TEST_F(StoreWriter, WritesHandedWhileOneRunsCollapseIntoTheNewest) {
    BackgroundWriter writer;
    std::mutex m;
    std::vector<int> ran;
    auto record = [&](int n) {
        std::lock_guard g(m);
        ran.push_back(n);
    };
    Gate started, release;
    writer.hand([&] {
        record(1);
        started.open();
        release.pass();
        return true;
    });
    started.pass(); // the first write runs and holds the writer
    for (int n = 2; n <= 5; ++n)
        writer.hand([&, n] {
            record(n);
            return true;
        });
    EXPECT_FALSE(writer.idle());
    release.open();
    EXPECT_TRUE(writer.wait());
    EXPECT_TRUE(writer.idle());
    EXPECT_EQ(ran, (std::vector<int>{1, 5})) << "2 to 4 were replaced while they waited";

    // A failed newest write is what wait() and failed() tell, until a newer one succeeds.
    writer.hand([] { return false; });
    EXPECT_FALSE(writer.wait());
    EXPECT_TRUE(writer.failed());
    writer.hand([] { return true; });
    EXPECT_TRUE(writer.wait());
    EXPECT_FALSE(writer.failed());
}

TEST_F(StoreWriter, WaitReturnsOnlyOnceTheNewestWriteHasRun) {
    BackgroundWriter writer;
    writer.start(); // at launch: the thread waits for work
    EXPECT_TRUE(writer.idle());
    EXPECT_TRUE(writer.wait()) << "nothing handed, nothing to wait for";
    Gate release;
    std::atomic<bool> written{false};
    writer.hand([&] {
        release.pass();
        written = true;
        return true;
    });
    // Whenever the door opens, the wait ends after the write, never before it.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.open();
    });
    EXPECT_TRUE(writer.wait());
    EXPECT_TRUE(written);
    opener.join();
}

TEST_F(StoreWriter, TheWriterGoingAwayFinishesTheWriteThatWaits) {
    std::atomic<int> ran{0};
    {
        BackgroundWriter writer;
        Gate started, release;
        writer.hand([&] {
            started.open();
            release.pass();
            ++ran;
            return true;
        });
        started.pass();
        writer.hand([&] {
            ++ran;
            return true;
        });
        release.open();
    }
    EXPECT_EQ(ran, 2);
}

// Real-time frames hand copies and never wait; flush() then holds the newest on disk.
TEST_F(StoreWriter, FramesHandCopiesAndFlushLeavesTheNewestOnDisk) {
    {
        Prefs p(dir().string());
        p.setDeterministic(false);
        for (int i = 1; i <= 300; ++i) {
            p.setInt("counter", i);
            p.setString("text", std::string(static_cast<size_t>(i), 'x'));
            p.save();
            EXPECT_FALSE(p.dirty());
        }
        p.setInt("counter", 301);
        EXPECT_TRUE(p.dirty());
        ASSERT_TRUE(p.flush());
        Prefs onDisk(dir().string());
        EXPECT_EQ(onDisk.getInt("counter"), 301);
        EXPECT_EQ(onDisk.getString("text"), std::string(300, 'x'));
        // A copy handed last is written even when the store goes without a flush.
        p.setInt("counter", 302);
        p.save();
    }
    EXPECT_EQ(Prefs(dir().string()).getInt("counter"), 302);
    EXPECT_TRUE(prefsLines().empty());
}

// Deterministic engines: the file holds a frame's changes when its step returns.
TEST_F(StoreWriter, ADeterministicStepReturnsWithItsChangesOnDisk) {
    engine::Engine::Config config;
    config.dataDir = dir().string();
    engine::Engine e(config);
    for (int i = 1; i <= 20; ++i) {
        e.prefs().setInt("coins", 10 * i);
        e.step(1.0f / 60);
        EXPECT_FALSE(e.prefs().dirty());
        ASSERT_EQ(Prefs(dir().string()).getInt("coins"), 10 * i) << "frame " << i;
    }
}

TEST_F(StoreWriter, AFailingWriteIsToldOnceRetriedEachFrameAndMendedWhenTheDiskIs) {
    fs::create_directories(scratch.path());
    const fs::path blocked = scratch.path() / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    engine::Engine::Config config;
    config.dataDir = blocked.string();
    engine::Engine e(config);
    e.prefs().setInt("coins", 40);
    for (int frame = 0; frame < 5; ++frame) {
        e.step(1.0f / 60);
        EXPECT_TRUE(e.prefs().dirty()) << "still to be written, frame " << frame;
    }
    EXPECT_FALSE(e.prefs().flush());
    ASSERT_EQ(prefsLines().size(), 1u);
    EXPECT_NE(prefsLines()[0].find("could not write"), std::string::npos) << prefsLines()[0];
    // The folder comes back: the next frame's retry writes the values that waited.
    fs::remove(blocked);
    fs::create_directories(blocked);
    e.step(1.0f / 60);
    EXPECT_FALSE(e.prefs().dirty());
    EXPECT_EQ(Prefs(blocked.string()).getInt("coins"), 40);
    EXPECT_EQ(prefsLines().size(), 1u) << "told once for the whole run of failures";
}

// A child hands a copy to the writer at the end of every "frame" and reports each value it
// handed; it is killed at a random moment. Each restart reads a whole store of one handed
// copy (its keys belong together), never older than the last round's.
TEST_F(StoreWriter, KilledWhileFramesHandCopiesItLeavesAWholeStoreOfOneOfThem) {
    fs::create_directories(dir());
    engine::Random rng(20261225);
    int previous = 0;
    for (int round = 0; round < 8; ++round) {
        const int handed = testsupport::killedChildLastReport(
            [&](const std::function<void(int)>& report) {
                Prefs p(dir().string());
                p.setDeterministic(false);
                for (int i = p.getInt("counter", 0) + 1; i < 100000000; ++i) {
                    p.setInt("counter", i);
                    p.setString("text",
                                std::string(static_cast<size_t>(i % 101), char('a' + i % 26)));
                    p.save();
                    if (i % 50 == 0 && !p.flush()) ::_exit(3); // a quit's flush now and then
                    report(i);
                }
            },
            rng, 2000, 12000);
        if (HasFailure()) return;

        engine::log::clear();
        Prefs p(dir().string());
        ASSERT_TRUE(prefsLines().empty()) << "round " << round << ": " << prefsLines()[0];
        const int counter = p.getInt("counter", 0);
        ASSERT_GT(handed, 0);
        EXPECT_LE(counter, handed + 1) << "round " << round;
        EXPECT_GE(counter, previous) << "round " << round << ": an older copy came back";
        EXPECT_GE(counter, handed / 50 * 50) << "round " << round << ": a flushed copy was lost";
        if (counter > 0) {
            EXPECT_EQ(p.getString("text"),
                      std::string(static_cast<size_t>(counter % 101), char('a' + counter % 26)))
                << "round " << round << ": the keys of one copy belong together";
        }
        previous = counter;
    }
    EXPECT_GT(previous, 0);
    for (auto& entry : fs::directory_iterator(dir()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
}

} // namespace
