// Kill tests: a forked child works and reports numbers through a pipe; it is killed with
// SIGKILL at a random moment after its first report. The test then reads what the child left
// behind on disk against the last number it reported.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/random.h"

namespace testsupport {

// Returns the last number the child reported, or -1 when it never did. The child's `work`
// loops until it is killed; report() ends the child (exit 4) if the pipe is gone. A child
// that ends by itself fails the test.
inline int killedChildLastReport(const std::function<void(const std::function<void(int)>&)>& work,
                                 engine::Random& rng, int minPauseMicros, int maxPauseMicros) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    EXPECT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        work([fd = fds[1]](int n) {
            if (::write(fd, &n, sizeof n) != sizeof n) ::_exit(4);
        });
        ::_exit(0);
    }
    ::close(fds[1]);
    // Wait for its first report, so every kill finds the child in full swing.
    int reported = -1, v = 0;
    if (::read(fds[0], &v, sizeof v) == sizeof v) reported = v;
    ::usleep(static_cast<useconds_t>(rng.range(minPauseMicros, maxPauseMicros)));
    ::kill(pid, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    while (::read(fds[0], &v, sizeof v) == sizeof v)
        reported = v;
    ::close(fds[0]);
    return reported;
}

} // namespace testsupport
