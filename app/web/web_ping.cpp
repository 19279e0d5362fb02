/*
 * Answers a ping with the duration of one browser fetch. A probe starts its request on
 * construction and keeps its id; the script side files the answer under that id in
 * Module.salonPings, and isDone() collects it on a later call. Nothing blocks, since the fetch
 * completes while the browser has control between calls.
 */
#include "app/web/web_ping.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace web {

namespace {

// Starts the request; the answer is kept by id in Module.salonPings until polled.
EM_JS(int, jsPingStart, (), {
    var pings = Module.salonPings || (Module.salonPings = {next : 1, done : {}, gone : {}});
    var id = pings.next++;
    var start = performance.now();
    var answer = function(ms) {
        if (pings.gone[id])
            delete pings.gone[id];
        else
            pings.done[id] = ms;
    };
    var url = location.origin + location.pathname + "?ping=" + Date.now();
    fetch(url, {method : "HEAD", cache : "no-store"})
        .then(function() { answer(performance.now() - start); })
        .catch(function() { answer(-1); });
    return id;
});

// Milliseconds once answered (-1: failed), -2 while waiting. An answer is handed out once.
EM_JS(double, jsPingPoll, (int id), {
    var pings = Module.salonPings;
    if (!pings || !(id in pings.done)) return -2;
    var ms = pings.done[id];
    delete pings.done[id];
    return ms;
});

EM_JS(void, jsPingForget, (int id), {
    if (Module.salonPings) Module.salonPings.gone[id] = true;
});

class RequestProbe final : public platform::PingProbe {
public:
    explicit RequestProbe(const std::string& address) {
        std::string host;
        int port = 0;
        if (platform::parsePingAddress(address, host, port))
            id_ = jsPingStart();
        else
            done_ = true; // not a numeric address: fails, as natively
    }
    ~RequestProbe() override {
        if (id_ && !done_) jsPingForget(id_);
    }
    bool isDone() override {
        if (done_) return true;
        const double ms = jsPingPoll(id_);
        // The poll gives -2, -1 or a time from 0 up, so -1.5 parts waiting from failed without an
        // exact comparison.
        if (ms < -1.5) return false;
        // Remembered because the poll deletes the answer: asking again would report it as still
        // waiting.
        done_ = true;
        // Rounded and held to at least 1 ms: 0.3 becomes 1 and 41.6 becomes 42, while a failure
        // stays -1.
        time_ = ms < 0 ? -1 : std::max(1, static_cast<int>(std::lround(ms)));
        return true;
    }
    int time() const override { return time_; }

private:
    // Ids count from 1, so 0 means no request was started.
    int id_ = 0;
    bool done_ = false;
    int time_ = -1;
};

} // namespace

std::unique_ptr<platform::PingProbe> RequestPingService::start(const std::string& address) {
    return std::make_unique<RequestProbe>(address);
}

} // namespace web
