/*
 * Performs a GET in one of two ways and hands back a Job in both. Natively, perform() blocks a
 * network-lane worker inside libcurl, which calls onData and onProgress with the Transfer on that
 * worker's stack. In the browser, httpGet() starts an Emscripten fetch and returns, and ended()
 * fills the job's state later. A status outside 200 to 299 sets `error` but leaves networkError
 * false, because a server did answer.
 */
#include "platform/http.h"

#include <cctype>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#include <dlfcn.h>
#endif

namespace platform {

bool isWebAddress(const std::string& url) {
    auto starts = [&](const char* scheme) {
        const size_t n = std::strlen(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

namespace {
HttpResponse refused(const std::string& url) {
    HttpResponse r;
    r.networkError = true;
    r.error = "not an http(s) address: " + url;
    return r;
}

std::string tooLarge(long maxBytes) {
    return "the answer is larger than " + std::to_string(maxBytes) + " bytes";
}
} // namespace

#ifndef __EMSCRIPTEN__

namespace {
// One request's state, shared by both callbacks. It can live on perform()'s stack because
// lib.perform() returns only when the transfer is over.
struct Transfer {
    std::string body;
    long maxBytes = 0;
    bool tooLarge = false;
    const jobs::State* job = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never outgrows the limit: with 65000 bytes held and a
    // limit of 65536, a block of 600 is refused. libcurl reports the abort as a plain write error,
    // so the flag keeps the real reason for perform().
    if (t->body.size() + n > static_cast<size_t>(t->maxBytes)) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// A non-zero return makes libcurl abort. It also calls this while no data arrives, so a stalled
// transfer can still be cancelled.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->job->cancelled ? 1 : 0;
}

// libcurl is opened on the first request, not at launch: a run that asks nothing of the
// network (headless runs, a game offline) maps neither it nor its TLS and login libraries.
struct Curl {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    const char* (*strerror)(CURLcode) = nullptr;
    std::string error; // why requests cannot run; empty when they can
};

template <typename F> bool symbol(void* lib, const char* name, F& out) {
    void* p = ::dlsym(lib, name);
    // The copy below stands in for a cast from object to function pointer, which C++ does not
    // guarantee; it needs both to be the same size.
    static_assert(sizeof(p) == sizeof(out));
    std::memcpy(&out, &p, sizeof(out)); // a function's address, as dlsym hands it out
    return p != nullptr;
}

// The static is initialised once, even when threads race here, and a failure is kept too: later
// requests get the same error without another try. The library handle is not closed, since the
// function pointers must stay valid.
const Curl& curl() {
    static const Curl lib = [] {
        Curl c;
        void* h = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* why = ::dlerror();
            c.error = std::string("cannot start a web request: ") + (why ? why : "no libcurl");
            return c;
        }
        // Stops at the first missing function and leaves the later pointers null, so `error` must
        // be checked before calling through any of them.
        if (!(symbol(h, "curl_global_init", c.globalInit) &&
              symbol(h, "curl_easy_init", c.easyInit) && symbol(h, "curl_easy_setopt", c.setopt) &&
              symbol(h, "curl_easy_perform", c.perform) &&
              symbol(h, "curl_easy_getinfo", c.getinfo) &&
              symbol(h, "curl_easy_cleanup", c.cleanup) &&
              symbol(h, "curl_easy_strerror", c.strerror))) {
            c.error = "cannot start a web request: this libcurl lacks a function it needs";
            return c;
        }
        if (c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.error = "cannot start a web request: libcurl did not start";
        return c;
    }();
    return lib;
}

HttpResponse perform(const HttpRequest& req, const jobs::State& job) {
    HttpResponse r;
    const Curl& lib = curl();
    CURL* c = lib.error.empty() ? lib.easyInit() : nullptr;
    if (!c) {
        r.networkError = true;
        r.error = lib.error.empty() ? "cannot start a web request" : lib.error;
        return r;
    }
    Transfer t;
    t.maxBytes = req.maxBytes;
    t.job = &job;
    // Each option with the argument type libcurl reads for it (long, curl_off_t, pointer).
    lib.setopt(c, CURLOPT_URL, req.url.c_str());
    lib.setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With 0 redirects following is off, so a 302 ends as "HTTP status 302" and not as libcurl's
    // too-many-redirects failure.
    lib.setopt(c, CURLOPT_FOLLOWLOCATION, req.maxRedirects > 0 ? 1L : 0L);
    lib.setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(req.maxRedirects));
    // Keeps libcurl from using signals for its time-outs, which would be unsafe on a worker
    // thread.
    lib.setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.connectSeconds * 1000));
    // Seconds become whole milliseconds, so 0.25 gives 250. To libcurl 0 means no total limit, and
    // a deterministic delivery would then wait as long as the server takes.
    lib.setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(req.totalSeconds * 1000));
    // Refuses a body whose announced size is too large; onData holds the limit when no size is
    // announced.
    lib.setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.maxBytes));
    lib.setopt(c, CURLOPT_WRITEFUNCTION, onData);
    lib.setopt(c, CURLOPT_WRITEDATA, static_cast<void*>(&t));
    lib.setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib.setopt(c, CURLOPT_XFERINFODATA, static_cast<void*>(&t));
    // Progress calls are off by default, and without this onProgress would not run.
    lib.setopt(c, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = lib.perform(c);
    // Must come before cleanup(), which frees the handle.
    lib.getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    lib.cleanup(c);
    // The specific causes come first: after an abort by onData or onProgress, `rc` only says that
    // a callback stopped the transfer.
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        r.networkError = true;
        r.error = tooLarge(req.maxBytes);
    } else if (job.cancelled) {
        r.networkError = true;
        r.error = "the request was cancelled";
    } else if (rc != CURLE_OK) {
        r.networkError = true;
        r.error = lib.strerror(rc);
    } else if (r.status < 200 || r.status > 299) {
        r.error = "HTTP status " + std::to_string(r.status);
    } else {
        r.body = std::move(t.body);
    }
    return r;
}
} // namespace

Job<HttpResponse> httpGet(HttpRequest request) {
    // A refusal goes through the lane too, so the caller sees it at delivery like any other
    // answer.
    if (!isWebAddress(request.url))
        return runJob(Lane::Network, [url = request.url] { return refused(url); });
    return runJob(Lane::Network, [request = std::move(request)](const jobs::State& job) {
        return perform(request, job);
    });
}

#else // __EMSCRIPTEN__

namespace {
// What a fetch in flight needs when it ends: the job to fill and the size limit.
struct InFlight {
    // Shared, so the state outlives a Job that is dropped while the fetch runs.
    std::shared_ptr<Job<HttpResponse>::State> state;
    long maxBytes;
};

// Handles success and failure alike, and takes back ownership of the InFlight that httpGet()
// released into userData.
void ended(emscripten_fetch_t* f) {
    std::unique_ptr<InFlight> flight(static_cast<InFlight*>(f->userData));
    HttpResponse r;
    r.status = f->status;
    if (f->status == 0) {
        r.networkError = true;
        r.error = "the request failed (offline, timed out, or refused by the server)";
    } else if (f->numBytes > static_cast<uint64_t>(flight->maxBytes)) {
        r.networkError = true;
        r.error = tooLarge(flight->maxBytes);
    } else if (f->status < 200 || f->status > 299) {
        r.error = "HTTP status " + std::to_string(f->status);
    } else {
        r.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
    // Frees f->data, so the body is copied out first.
    emscripten_fetch_close(f);
    // A cancelled job has no reader and gets no result, but it is still marked finished.
    if (!flight->state->cancelled) flight->state->result.emplace(std::move(r));
    jobs::finish(flight->state);
}
} // namespace

Job<HttpResponse> httpGet(HttpRequest request) {
    if (!isWebAddress(request.url))
        return runJob(Lane::Network, [url = request.url] { return refused(url); });
    auto state = std::make_shared<Job<HttpResponse>::State>();
    // deliver() looks only at tracked jobs, so an untracked one would never turn done().
    jobs::track(state);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // The first flag makes f->data hold the whole body, which ended() reads; the second fetches
    // anew instead of using a copy stored in the browser.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(request.totalSeconds * 1000);
    attr.userData = new InFlight{state, request.maxBytes};
    attr.onsuccess = ended;
    attr.onerror = ended;
    // No fetch was started, so the InFlight is freed here and the job finishes at once with an
    // error.
    if (!emscripten_fetch(&attr, request.url.c_str())) {
        delete static_cast<InFlight*>(attr.userData);
        HttpResponse r;
        r.networkError = true;
        r.error = "cannot start a web request";
        state->result.emplace(std::move(r));
        jobs::finish(state);
    }
    return Job<HttpResponse>(std::move(state));
}

#endif

} // namespace platform
