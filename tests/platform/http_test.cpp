// Web requests and the jobs that carry them: answers reach the main thread only at the
// delivery point (which waits for them in deterministic runs), and the limits hold against a
// server that can be slow, too large, missing, failing, redirecting or cut short.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "platform/http.h"
#include "platform/jobs.h"
#include "support/http_server.h"

using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// Exercises background jobs and the web requests built on them, with a local test server giving
// the answers. A job is posted, started on a worker, and then handed over on the main thread by
// jobs::deliver, which is the point where done() turns true and continuations run. In
// deterministic mode deliver waits for the answer, and this helper relies on that to turn a
// request into a plain call. A test that switches to real time therefore has to switch back before
// it ends.
HttpResponse getNow(HttpRequest request) {
    auto job = platform::httpGet(std::move(request));
    platform::jobs::deliver(); // deterministic: waits for the answer
    EXPECT_TRUE(job.done());
    // An undelivered job has no result to read, so the caller gets an empty response after the
    // failed expectation.
    return job.done() ? job.result() : HttpResponse{};
}

HttpRequest to(const std::string& url, long maxBytes = 1024, double total = 5) {
    HttpRequest r;
    r.url = url;
    r.maxBytes = maxBytes;
    r.totalSeconds = total;
    // The connect limit never exceeds the total: a total of 10 gives 5 seconds to connect, and a
    // total of 0.5 gives 0.5.
    r.connectSeconds = std::min(total, 5.0);
    return r;
}

TEST(Jobs, AJobStartsAndIsDoneOnlyAtDeliveryPointsAndACancelledOneNever) {
    platform::jobs::setDeterministic(false); // real time: delivery points do not wait
    // Atomic because the worker writes it while the test thread polls it.
    std::atomic<bool> ran{false};
    auto job = platform::runJob(platform::Lane::Files, [&] {
        ran = true;
        return 7;
    });
    // Gives a job that was started too early enough time to show itself; the same pause follows
    // deliver below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran) << "a posted job waits to be started with the frame's drawing";
    platform::jobs::deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran) << "real time: the delivery point starts nothing";
    platform::jobs::startPosted(); // hands it to its worker
    // Polls for at most 200 times 5 ms, one second, without calling deliver, so the job can finish
    // on its worker while done() stays false.
    for (int i = 0; i < 200 && !ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ran);
    EXPECT_FALSE(job.done()) << "finished on the worker, not yet handed over";
    int seen = 0;
    // The continuation is added after the work has finished but before it is delivered, and it
    // still has to run, with the result, at delivery.
    job.then([&](int& v) { seen = v; });
    for (int i = 0; i < 200 && !job.done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::jobs::deliver();
    }
    ASSERT_TRUE(job.done());
    EXPECT_EQ(job.result(), 7);
    EXPECT_EQ(seen, 7);

    // Back to the mode the other tests count on, where deliver waits.
    platform::jobs::setDeterministic(true);
    bool continued = false;
    auto dropped = platform::runJob(platform::Lane::Files, [] { return 1; });
    dropped.then([&](int&) { continued = true; });
    // Cancelling before delivery drops the continuation, and the job must not stay in the
    // in-flight count either.
    dropped.cancel();
    platform::jobs::deliver();
    EXPECT_FALSE(continued);
    EXPECT_EQ(platform::jobs::inFlight(), 0u);
}

TEST(Jobs, TheRunningEnginesFrameDeliversWhatTheFrameBeforeStarted) {
    engine::Engine eng(engine::Engine::Config{});
    auto job = platform::runJob(platform::Lane::Files, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::string("slow");
    });
    // Nothing here calls startPosted or deliver, so the engine's step has to do the waiting: it
    // advances 1/60 second of game time but lasts through 50 ms of real sleep.
    eng.step(1.0f / 60);
    ASSERT_TRUE(job.done()) << "the frame waited for the job";
    EXPECT_EQ(job.result(), "slow");
}

TEST(Http, AGetReturnsTheBodyAndCountsOneRequest) {
    testhttp::Server server;
    server.route("/a.json", {.body = R"({"Version": 2})"});
    auto r = getNow(to(server.url("/a.json")));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"Version": 2})");
    EXPECT_EQ(server.hits("/a.json"), 1);
}

TEST(Http, FaultsAndLimitsFailTheRequest) {
    testhttp::Server server;
    // 5000 bytes against the default limit of 1024 in to().
    server.route("/big", {.body = std::string(5000, 'x')});
    server.route("/oops", {.status = 500, .body = "oops"});
    server.route("/slow", {.body = "late", .delayMs = 3000});
    server.route("/cut", {.body = std::string(800, 'y'), .cutAfter = 100});
    server.route("/file", {.status = 302, .location = "file:///etc/passwd"});
    // Builds a chain in which /hop0 leads to /hop1 and so on up to /hop5, five redirects in all.
    // /two enters at /hop4 and so reaches the same body after two.
    for (int i = 0; i < 5; ++i)
        server.route("/hop" + std::to_string(i),
                     {.status = 302, .location = "/hop" + std::to_string(i + 1)});
    server.route("/hop5", {.body = "far"});
    server.route("/two", {.status = 301, .location = "/hop4"});
    struct Case {
        const char* path;
        const char* error; // part of the error sentence; "" for success
        // False when the server gave a complete answer with an error status; true when the
        // transfer was broken off by a limit, a time-out, a short body or a redirect that is not
        // followed.
        bool network;
        double total = 5;
    };
    // The error texts are fragments, so the rest of a sentence may vary; "rotocol" leaves out its
    // first letter to match either case. The /slow row allows 0.5 seconds against a delay of 3.
    const Case cases[] = {
        {"/missing", "HTTP status 404", false},
        {"/oops", "HTTP status 500", false},
        {"/big", "larger than 1024 bytes", true},
        {"/slow", "Timeout", true, 0.5},
        {"/cut", "partial", true},
        {"/file", "rotocol", true},
        {"/hop0", "redirect", true}, // five hops, three allowed
        {"/two", "", false},         // two hops are fine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = getNow(to(server.url(c.path), 1024, c.total));
        if (*c.error == 0) {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.body, "far");
            continue;
        }
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(r.networkError, c.network);
        // A failed request carries no body, even for /oops, where the server did send one.
        EXPECT_TRUE(r.body.empty());
    }
}

TEST(Http, OnlyWebAddressesAreAsked) {
    // The last entry has the right scheme but no host. Refusals count as network errors, since no
    // server was asked and there is no status.
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/y", "", "http://"}) {
        SCOPED_TRACE(url);
        auto r = getNow(to(url));
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.networkError);
        EXPECT_NE(r.error.find("not an http(s) address"), std::string::npos);
    }
    // The scheme is compared without regard to case.
    EXPECT_TRUE(platform::isWebAddress("HTTPS://example.com/x"));
}

TEST(Http, ACancelledRequestEndsWithoutWaitingForTheServer) {
    testhttp::Server server;
    server.route("/slow", {.body = "late", .delayMs = 4000});
    const auto t0 = std::chrono::steady_clock::now();
    {
        auto job = platform::httpGet(to(server.url("/slow"), 1024, 10));
        // Waits up to 100 times 10 ms for the server to see the request, so that the cancel can
        // hit a transfer already under way.
        for (int i = 0; i < 100 && server.hits("/slow") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } // dropped: cancelled
    platform::jobs::deliver();
    auto r = getNow(to(server.url("/missing")));
    EXPECT_EQ(r.status, 404);
    // Three seconds lies below the server's delay of 4 and still leaves room for the polling
    // above, which takes at most about one.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3))
        << "the lane was freed by the abort, not by the server";
}

} // namespace
