// device, ads, ad, screenshot: the platform stand-ins' switches and the picture on screen.
#include "app/driver/commands.h"
#include "platform/platform.h"

namespace driver {

void addPlatformCommands(CommandTable& t) {
    t["device"] = [](Driver::State&, const Args& a) {
        a.allow({"online", "memoryMB", "graphics", "pingMs"});
        auto& d = platform::device();
        // Read everything first, so a bad argument changes nothing.
        auto online = a.optBool("online");
        auto memory = a.optInteger("memoryMB", 0, 1 << 24);
        auto graphics = a.optString("graphics");
        std::optional<std::optional<int>> ping;
        if (a.has("pingMs")) {
            if (a.raw("pingMs").is_null())
                ping = std::optional<int>();
            else
                ping = static_cast<int>(a.integer("pingMs", 0, 3600 * 1000));
        }
        if (online) d.setOnline(*online);
        if (memory) d.setMemoryMB(static_cast<int>(*memory));
        if (graphics) d.setGraphics(*graphics);
        if (ping) d.setPingMs(*ping);
        json pingMs = d.pingMs() ? json(*d.pingMs()) : json(nullptr);
        return json{{"online", d.internetReachable()},
                    {"memoryMB", d.memoryMB()},
                    {"graphics", d.graphicsDeviceVersion()},
                    {"pingMs", pingMs}};
    };

    t["ads"] = [](Driver::State&, const Args& a) {
        a.allow({"network", "format", "unit", "fill", "delay"});
        const std::string network = a.string("network");
        const std::string format = a.string("format");
        const std::string unit = a.optString("unit").value_or("");
        auto fill = a.optBool("fill");
        auto delay = a.optNumber("delay", 0, 3600);
        const std::string problem = platform::adFill().set(network, format, unit, fill, delay);
        if (!problem.empty()) fail(problem);
        return json::object();
    };

    t["ad"] = [](Driver::State&, const Args& a) {
        a.allow({"action"});
        const std::string action = a.string("action");
        std::string problem;
        if (action == "close")
            problem = platform::adScreen().close();
        else if (action == "watch")
            problem = platform::adScreen().watch();
        else
            fail("\"action\" must be \"close\" or \"watch\"");
        if (!problem.empty()) fail(problem);
        return json::object();
    };

    t["screenshot"] = [](Driver::State& s, const Args& a) {
        a.allow({"file"});
        const std::string file = a.string("file");
        if (file.empty()) fail("\"file\" is empty");
        int w = 0, h = 0;
        const std::string problem = s.host.screenshot(file, w, h);
        if (!problem.empty()) fail(problem);
        return json{{"width", w}, {"height", h}};
    };
}

} // namespace driver
