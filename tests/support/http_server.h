// A small HTTP/1.1 server for tests, on 127.0.0.1 and a port the system picks. Each path has
// a route: status, body, a delay before answering, a redirect, a body cut short; every answer
// carries CORS headers and closes its connection. Requests are counted per path.
//
//   testhttp::Server server;
//   server.route("/promo.json", {.body = R"({"Version": 1})"});
//   server.route("/slow", {.body = "x", .delayMs = 3000});
//   server.route("/moved", {.status = 302, .location = "/promo.json"});
//   httpGet(server.url("/promo.json"));  ...  server.hits("/promo.json") == 1
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp {

// Kept a plain aggregate so that tests can name just the fields they need; the defaults give an
// immediate, complete 200 answer.
struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    int delayMs = 0;      // before the answer
    std::string location; // a redirect's target (absolute, or a path on this server)
    long cutAfter = -1;   // >= 0: the length says the whole body, only this much is sent
};

class Server {
public:
    Server() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Zeroed, so the port stays 0 and bind() picks a free one; getsockname() then reads back
        // which it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, when the socket is listening and port_ is known, so a client may connect
        // as soon as the constructor returns.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    // The order matters. The flag cuts delays short, the shutdown wakes the blocked accept(), and
    // joining the acceptor guarantees that no further client thread is added before the list is
    // taken.
    ~Server() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        acceptor_.join();
        ::close(fd_);
        std::vector<std::thread> clients;
        {
            // Swapped out under the lock but joined outside it: serve() needs m_ too, so joining
            // while holding it could deadlock.
            std::lock_guard g(m_);
            clients.swap(clients_);
        }
        for (auto& t : clients)
            t.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Replaces an earlier route for the same path and may be called while the server runs; a
    // request that has already copied its route keeps the old answer.
    void route(const std::string& path, Route r) {
        std::lock_guard g(m_);
        routes_[path] = std::move(r);
    }
    // Counted when the request is looked up, before any delay, so a slow request shows here while
    // its answer is still pending. The key is the full request target, including any query string.
    int hits(const std::string& path) const {
        std::lock_guard g(m_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    // Includes requests that had no route and were answered with 404.
    int totalHits() const {
        std::lock_guard g(m_);
        int n = 0;
        for (auto& [p, k] : hits_)
            n += k;
        return n;
    }
    void resetHits() {
        std::lock_guard g(m_);
        hits_.clear();
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard g(m_);
            // One thread per connection, so a delayed route doesn't hold up the others. Finished
            // threads stay in the list until the destructor joins them.
            clients_.emplace_back([this, c] { serve(c); });
        }
    }

    void serve(int c) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // For "GET /promo.json HTTP/1.1" the spaces are at 3 and 15, which gives the 11 characters
        // from position 4. A line without two spaces yields an empty path.
        const auto sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        const std::string path = sp1 == std::string::npos || sp2 == std::string::npos
                                     ? std::string()
                                     : request.substr(sp1 + 1, sp2 - sp1 - 1);
        Route r;
        bool known = false;
        {
            std::lock_guard g(m_);
            ++hits_[path];
            if (auto it = routes_.find(path); it != routes_.end()) {
                // Copied, so that the delay and the sending run without the lock.
                r = it->second;
                known = true;
            }
        }
        if (!known) r = Route{404, "not found", "text/plain"};
        // Waits in 10 ms slices, so the destructor need not sit out a long delay.
        for (int waited = 0; waited < r.delayMs && !stopping_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) +
                           "\r\nContent-Type: " + r.contentType +
                           "\r\nContent-Length: " + std::to_string(r.body.size()) +
                           "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n";
        if (!r.location.empty()) {
            const std::string to = r.location[0] == '/' ? url(r.location) : r.location;
            head += "Location: " + to + "\r\n";
        }
        head += "\r\n";
        std::string body = r.body;
        // A 10-byte body with cutAfter 4 announces 10 bytes and sends 4. A limit at or above the
        // size changes nothing.
        if (r.cutAfter >= 0 && static_cast<size_t>(r.cutAfter) < body.size())
            body.resize(static_cast<size_t>(r.cutAfter));
        writeAll(c, head + body);
        ::shutdown(c, SHUT_WR);
        // Drains input until the client closes, because closing with unread data can reset the
        // connection and lose the answer. This thread, and the destructor that joins it, therefore
        // wait for the client's close.
        while (::read(c, buf, sizeof buf) > 0) {
        }
        ::close(c);
    }

    static void writeAll(int c, const std::string& s) {
        size_t at = 0;
        while (at < s.size()) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
            // client into an error return where SIGPIPE would end the test process.
            ssize_t n = ::send(c, s.data() + at, s.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }
    static const char* reason(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    int fd_ = -1, port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Guards clients_, routes_ and hits_; mutable so that the const counters can lock it.
    mutable std::mutex m_;
    std::vector<std::thread> clients_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};

} // namespace testhttp
