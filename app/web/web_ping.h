// The browser's ping. A page cannot open TCP connections, and a request to another address
// is refused by the browser's cross-origin rules, so the probe times a small request to the
// page's own server (HEAD, never cached): its time is the round trip, and it fails (-1) when
// the request does. The address must still be a numeric one, as natively.
#pragma once
#include <memory>
#include <string>

#include "platform/ping.h"

namespace web {

class RequestPingService final : public platform::PingService {
public:
    std::unique_ptr<platform::PingProbe> start(const std::string& address) override;
};

} // namespace web
