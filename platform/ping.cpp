/*
 * Times a TCP connect to a numeric address without blocking, or plays back a set answer against
 * the frame clock. Starting a probe already begins the connect in its constructor; after that only
 * the caller's isDone polls move it on, and time stays -1 until one of them sees the end. Each
 * outcome of the real probe passes through finish, which stores the result and closes the socket,
 * so a finished probe holds no descriptor.
 */
#include "platform/ping.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/sim_thread.h"

namespace platform {

bool parsePingAddress(const std::string& address, std::string& host, int& port) {
    port = 53;
    std::string portText;
    bool hasPort = false;
    if (!address.empty() && address[0] == '[') {
        auto close = address.find(']');
        if (close == std::string::npos) return false;
        host = address.substr(1, close - 1);
        // "[::1]:8080" gives host "::1" and port text "8080"; "[::1]" keeps port 53; "[::1]:"
        // counts as having a port and is refused below for its empty text.
        if (close + 1 < address.size()) {
            if (address[close + 1] != ':') return false;
            hasPort = true;
            portText = address.substr(close + 2);
        }
    } else if (auto colon = address.find(':');
               colon != std::string::npos && address.find(':', colon + 1) == std::string::npos) {
        // Exactly one colon separates host and port. An address such as "::1" has more, so it
        // falls through to the bare host branch.
        host = address.substr(0, colon);
        hasPort = true;
        portText = address.substr(colon + 1);
    } else {
        host = address; // no port, or a bare IPv6 address
    }
    if (hasPort) {
        // Five digits at most keep the sum within 99999, so it cannot overflow before the range
        // test.
        if (portText.empty() || portText.size() > 5) return false;
        port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return false;
    }
    in_addr a4;
    in6_addr a6;
    // inet_pton accepts numeric forms only, so a host name is refused here without any lookup that
    // could block.
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

namespace {

class TcpProbe final : public PingProbe {
public:
    explicit TcpProbe(const std::string& address) : start_(std::chrono::steady_clock::now()) {
        std::string host;
        int port;
        if (!parsePingAddress(address, host, port)) {
            finish(-1);
            return;
        }
        sockaddr_storage sa{};
        socklen_t len;
        int family;
        auto* s4 = reinterpret_cast<sockaddr_in*>(&sa);
        auto* s6 = reinterpret_cast<sockaddr_in6*>(&sa);
        if (inet_pton(AF_INET, host.c_str(), &s4->sin_addr) == 1) {
            family = s4->sin_family = AF_INET;
            s4->sin_port = htons(static_cast<uint16_t>(port));
            len = sizeof(sockaddr_in);
        } else {
            // The result needs no check: parsePingAddress accepted the host as one of the two
            // families, and IPv4 has just been ruled out.
            inet_pton(AF_INET6, host.c_str(), &s6->sin6_addr);
            family = s6->sin6_family = AF_INET6;
            s6->sin6_port = htons(static_cast<uint16_t>(port));
            len = sizeof(sockaddr_in6);
        }
        fd_ = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            finish(-1);
            return;
        }
        if (connect(fd_, reinterpret_cast<sockaddr*>(&sa), len) == 0)
            succeed();
        else if (errno != EINPROGRESS)
            finish(-1);
    }
    ~TcpProbe() override { closeSocket(); }

    bool isDone() override {
        if (done_) return true;
        pollfd p{fd_, POLLOUT, 0};
        // The zero time-out makes this a look, not a wait, so the frame is not held up.
        if (poll(&p, 1, 0) <= 0) return false;
        int err = 0;
        socklen_t len = sizeof(err);
        // A socket turns writable when its connect ends, whether well or badly; SO_ERROR tells
        // which.
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            finish(-1);
        else
            succeed();
        return true;
    }
    int time() const override { return done_ ? time_ : -1; }

private:
    void succeed() {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start_)
                      .count();
        finish(ms < 1 ? 1 : static_cast<int>(ms)); // a success always reads as at least 1 ms
    }
    void finish(int t) {
        done_ = true;
        time_ = t;
        closeSocket();
    }
    void closeSocket() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the descriptor as gone, so the destructor does not close it again after finish.
        fd_ = -1;
    }
    std::chrono::steady_clock::time_point start_;
    int fd_ = -1;
    bool done_ = false;
    int time_ = -1;
};

class SimulatedProbe final : public PingProbe {
public:
    explicit SimulatedProbe(std::optional<int> ms) : ms_(ms), start_(frameNow()) {}
    // Without a value this stays false for good; with 250 it turns true after 0.25 seconds of
    // frame clock.
    bool isDone() override { return ms_ && frameNow() - start_ >= *ms_ / 1000.0; }
    int time() const override { return ms_ ? *ms_ : -1; }

private:
    std::optional<int> ms_;
    double start_;
};

} // namespace

std::unique_ptr<PingProbe> TcpPingService::start(const std::string& address) {
    return std::make_unique<TcpProbe>(address);
}

std::unique_ptr<PingProbe> SimulatedPingService::start(const std::string&) {
    return std::make_unique<SimulatedProbe>(ms_);
}

} // namespace platform
