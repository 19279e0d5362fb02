// A network ping: a non-blocking TCP connect to a numeric address ("8.8.8.8:53",
// "[::1]:8080"; port 53 when none is given), polled once per frame. A connect that succeeds
// reports its time (at least 1 ms); a refused one, or an address that is not numeric, fails
// (time -1). Nothing else is ever contacted. Destroying the probe closes the socket, so a
// caller's time-out simply drops it. Headless runs and the driver's `device pingMs` use a
// simulated answer instead. Main thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace platform {

class PingProbe {
public:
    virtual ~PingProbe() = default;
    virtual bool isDone() = 0;    // polls
    virtual int time() const = 0; // milliseconds once done; -1 when it failed
};

class PingService {
public:
    virtual ~PingService() = default;
    virtual std::unique_ptr<PingProbe> start(const std::string& address) = 0;
};

// Real TCP connects.
class TcpPingService final : public PingService {
public:
    std::unique_ptr<PingProbe> start(const std::string& address) override;
};

// Answers after `ms` of frame-clock time with that time, or never (nullopt).
class SimulatedPingService final : public PingService {
public:
    explicit SimulatedPingService(std::optional<int> ms) : ms_(ms) {}
    std::unique_ptr<PingProbe> start(const std::string& address) override;

private:
    std::optional<int> ms_;
};

// Splits "host:port" / "[v6]:port" / "host" (port 53); false unless host is a numeric IP.
bool parsePingAddress(const std::string& address, std::string& host, int& port);

} // namespace platform
