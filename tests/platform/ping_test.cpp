// Ping: TCP connects to 127.0.0.1 listeners only, refusals, address checks and the
// simulated answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/core/engine.h"
#include "platform/ping.h"

namespace {

// A listening socket on 127.0.0.1 with a free port.
struct Listener {
    int fd = -1, port = 0;
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, so bind picks a free one; getsockname reads it back,
        // and ntohs turns it into host byte order.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Nothing ever calls accept. The system completes the handshake for connections waiting in
        // the backlog, which is all that a connect needs to succeed.
        listen(fd, 4);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

// Polls in real time every millisecond and gives up after 5 seconds, so a stuck probe fails the
// test instead of hanging it.
bool waitDone(platform::PingProbe& p) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!p.isDone()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(Ping, ConnectToAListenerSucceedsWithAtLeastOneMillisecond) {
    Listener l;
    // The service is a temporary that is gone after this statement, so the probe must carry on
    // without it.
    auto probe = platform::TcpPingService().start("127.0.0.1:" + std::to_string(l.port));
    ASSERT_TRUE(waitDone(*probe));
    // A loopback connect usually takes less than a millisecond, so a plain truncated time would
    // often be 0.
    EXPECT_GE(probe->time(), 1);
}

TEST(Ping, RefusedConnectFails) {
    int port;
    {
        Listener l;
        port = l.port;
    } // closed: nothing listens there now
    auto probe = platform::TcpPingService().start("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(waitDone(*probe));
    // A failed probe is done as well; only the time of -1 tells it from an answered one.
    EXPECT_EQ(probe->time(), -1);
}

TEST(Ping, OnlyNumericAddressesAreAccepted) {
    struct Case {
        const char* address;
        bool ok;
        const char* host;
        int port;
    };
    // Without a port 53 is used. An IPv6 address needs brackets to carry a port, so the bare "::1"
    // is all host. Ports must be complete numbers within range: 70000 is above 65535, and "5x" has
    // a trailing letter.
    const Case cases[] = {
        {"8.8.8.8", true, "8.8.8.8", 53},
        {"8.8.8.8:853", true, "8.8.8.8", 853},
        {"[::1]:8080", true, "::1", 8080},
        {"::1", true, "::1", 53},
        {"example.com:53", false, "", 0},
        {"8.8.8.8:", false, "", 0},
        {"8.8.8.8:70000", false, "", 0},
        {"8.8.8.8:5x", false, "", 0},
        {"", false, "", 0},
        {"[::1", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string host;
        int port;
        EXPECT_EQ(platform::parsePingAddress(c.address, host, port), c.ok);
        // Host and port are read only after success; port holds no value of its own before the
        // parser writes one.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    auto probe = platform::TcpPingService().start("example.com");
    EXPECT_TRUE(probe->isDone()) << "a name is never resolved or contacted";
    EXPECT_EQ(probe->time(), -1);
}

TEST(Ping, SimulatedAnswersOnTheFrameClock) {
    engine::Engine eng(engine::Engine::Config{});
    auto answer = platform::SimulatedPingService(100).start("8.8.8.8");
    auto never = platform::SimulatedPingService(std::nullopt).start("8.8.8.8");
    // The clock reaches 0.05 and then 0.11 seconds, on either side of the 100 ms answer. The
    // reported time is the configured 100, not the 110 ms at which the frame noticed it.
    eng.stepSeconds(0.05f);
    EXPECT_FALSE(answer->isDone());
    eng.stepSeconds(0.06f);
    EXPECT_TRUE(answer->isDone());
    EXPECT_EQ(answer->time(), 100);
    eng.stepSeconds(10);
    EXPECT_FALSE(never->isDone());
    // A delay of 0 is done without a single frame, and the simulated service does not check the
    // address.
    EXPECT_TRUE(platform::SimulatedPingService(0).start("x")->isDone());
}

} // namespace
