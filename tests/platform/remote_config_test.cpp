// Remote configuration sources: the data-folder file, and http(s) with its time-out and size
// limit (against a one-shot server on 127.0.0.1), and the settings that choose between them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/jobs.h"
#include "platform/remote_config.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Answers one request on 127.0.0.1 with `response` (or nothing for `silentFor`).
class OneShotServer {
public:
    // The socket is bound and listening before the constructor returns, so url() can be used at
    // once; a client that connects before the thread reaches accept waits in the backlog.
    explicit OneShotServer(std::string response, int silentMs = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, because the thread uses fd_, and it owns its response by move, so it does
        // not depend on the caller's string.
        thread_ = std::thread([this, response = std::move(response), silentMs] {
            int c = accept(fd_, nullptr, nullptr);
            // This is the way out when no client ever came and the destructor shuts the listening
            // socket down.
            if (c < 0) return;
            // The request is read but not looked at, so any path gets the same answer.
            char buf[2048];
            (void)!read(c, buf, sizeof buf);
            if (silentMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(silentMs));
            else
                (void)!write(c, response.data(), response.size());
            close(c);
        });
    }
    ~OneShotServer() {
        // The order matters: shutdown wakes a thread blocked in accept, join waits for it, and
        // only then is the descriptor closed, so the thread never uses a closed or reused one. If
        // the server is in its silent pause, join waits for the rest of it.
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.json"; }

private:
    int fd_ = -1, port_ = 0;
    std::thread thread_;
};

// Content-Length is taken from the body, so the answer is always complete and a test fails only
// for the fault it builds in.
std::string http(const std::string& body, int status = 200) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// One fetch to its end: the answer comes at the job delivery point, which (deterministic, as
// in tests) waits for the request.
platform::FetchStatus fetchOnce(platform::RemoteConfig& rc) {
    // Empty until the callback runs, which keeps "never answered" apart from an answer that
    // reports failure.
    std::optional<platform::FetchStatus> got;
    int id = rc.subscribeFetchCompleted([&](const platform::FetchStatus& s) { got = s; });
    rc.fetch();
    platform::jobs::deliver();
    // The callback holds a reference to the local above, so it must be removed before this
    // function returns.
    rc.unsubscribe(id);
    return got.value_or(platform::FetchStatus{false, "no answer"});
}

TEST(RemoteConfig, WebSourceDeliversTheDocument) {
    OneShotServer server(http(R"({"AdsSettings": {"AdmobPings": 400}, "showAds": "yes"})"));
    platform::UrlRemoteConfig rc(server.url(), 5, 4096);
    auto s = fetchOnce(rc);
    ASSERT_TRUE(s.success) << s.error;
    // A value that is an object comes back as compact JSON text, without the space of the
    // document, while a string value comes back without quotes. A missing key gives the caller's
    // fallback.
    EXPECT_EQ(rc.getString("AdsSettings", "{}"), R"({"AdmobPings":400})");
    EXPECT_EQ(rc.getString("showAds", ""), "yes");
    EXPECT_EQ(rc.getString("missing", "fallback"), "fallback");
}

TEST(RemoteConfig, WebSourceFaultsFailTheFetch) {
    struct Case {
        const char* name;
        std::string response;
        int silentMs;
        long maxBytes;
        const char* error;
    };
    // Each row has one thing wrong. The large body is valid JSON, 5000 spaces and "{}", so only
    // its size can fail it, and the 404 carries a valid "{}", so only its status can. The silent
    // server holds on for 3 seconds against the limit of 0.5 below.
    const Case cases[] = {
        {"too large", http(std::string(5000, ' ') + "{}"), 0, 1024, "larger than 1024 bytes"},
        {"not found", http("{}", 404), 0, 4096, "HTTP status 404"},
        {"not JSON", http("<html>"), 0, 4096, "not one JSON object"},
        {"silent", "", 3000, 4096, "Timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneShotServer server(c.response, c.silentMs);
        platform::UrlRemoteConfig rc(server.url(), 0.5, c.maxBytes);
        auto s = fetchOnce(rc);
        EXPECT_FALSE(s.success);
        EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
        // A failed fetch stores nothing, so the fallback is returned.
        EXPECT_EQ(rc.getString("AdsSettings", "{}"), "{}");
    }
}

TEST(RemoteConfig, TheSettingsFileChoosesTheSource) {
    engine::log::setEcho(false);
    const testsupport::ScratchFolder scratch("salon_remote_config_test");
    const auto& dir = scratch.path();
    auto settings = (dir / "remote_config.json").string();
    // Here the value is a string that itself contains JSON, so it is returned as written,
    // including the space after the colon, unlike an object value, which is written out anew.
    std::ofstream(dir / "mine.json") << R"({"AdsSettings": "{\"AdmobPings\": 300}"})";
    struct Case {
        std::string text;
        bool fromMine;
        const char* line;
    };
    // A null line means that no fault is expected. In the other rows mine.json is present in the
    // folder too, but a faulty setting must not select it, so the lookup ends in "none".
    const Case cases[] = {
        {R"({"source": "mine.json"})", true, nullptr},
        {R"({"source": "../mine.json"})", false,
         "$.source: neither an http(s) address nor a file name"},
        {R"({"source": 3})", false, "$.source: unknown key or wrong type"},
        {"not json", false, "$: not one JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(settings) << c.text;
        engine::log::clear();
        // A new engine for each row starts the clock afresh, and being declared before rc it also
        // outlives it.
        engine::Engine eng(engine::Engine::Config{});
        auto rc = platform::makeRemoteConfig(settings, dir.string());
        rc->fetch();
        // The step moves the clock on and the next call delivers what is due at the new time; the
        // configuration is read only after both.
        eng.step(0.1f);
        platform::frameSync::deliverDue(eng.time().unscaledTime);
        EXPECT_EQ(rc->getString("AdsSettings", "none"),
                  c.fromMine ? R"({"AdmobPings": 300})" : "none");
        if (c.line) {
            ASSERT_EQ(engine::log::count(), 1u);
            EXPECT_EQ(engine::log::lines()[0],
                      settings + ": " + c.line +
                          "; remote configuration read from the data folder");
        }
    }
}

} // namespace
