// Web requests: a GET into memory, over http(s) only, within limits, off the main thread
// (libcurl on the network lane natively, fetch in the browser) and handed back on it as a
// Job (platform/jobs.h): deterministic runs have the answer in the frame after the request.
//
//   platform::Job<platform::HttpResponse> get = platform::httpGet({.url = address});
//   co_await engine::waitUntil([&] { return get.done(); });
//   if (!get.result().ok()) log(get.result().error);
//
// Natively a request follows at most `maxRedirects` redirects, to http(s) only, and gives up
// `connectSeconds` after it began connecting or `totalSeconds` after it began; in the browser
// fetch follows redirects itself and only the total time-out applies. A body larger than
// `maxBytes` fails the request. Cancelling (dropping the Job) aborts the transfer.
#pragma once
#include <string>

#include "platform/jobs.h"

namespace platform {

struct HttpRequest {
    std::string url;
    long maxBytes = 64 * 1024;
    double connectSeconds = 5;
    double totalSeconds = 15;
    int maxRedirects = 3;
};

struct HttpResponse {
    long status = 0;           // the last answer's status; 0 when no answer came
    std::string body;          // only when ok()
    std::string error;         // empty on success; else one sentence
    bool networkError = false; // no answer (offline, refused, timed out, limit, bad address)
    bool ok() const { return error.empty(); }
};

// "http://" or "https://" (any case) followed by something.
bool isWebAddress(const std::string& url);

Job<HttpResponse> httpGet(HttpRequest request);

} // namespace platform
