// device, ads, ad, ad_screen, app, screenshot: the platform stand-ins' switches, what the
// ads put on screen, the phone sending the game to the background and back, and the picture
// on screen.
#include <cmath>

#include "app/driver/commands.h"
#include "engine/core/engine.h"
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

    // What a player sees of the ads: reading only, so a run played by touch can find the
    // close box and tap it.
    t["ad_screen"] = [](Driver::State& s, const Args& a) {
        a.allow({});
        auto& ads = platform::adScreen();
        const int w = s.engine.screenWidth(), h = s.engine.screenHeight();
        auto rectJson = [](const platform::ads::ScreenRect& r) {
            return json::array({r.x, r.y, r.w, r.h});
        };
        json answer = json::object();
        const auto show = ads.current();
        answer["showing"] = show.has_value();
        if (show) {
            const auto box = platform::ads::AdScreen::closeBox(w, h);
            answer["network"] = platform::ads::networkName(show->network);
            answer["format"] = platform::ads::formatName(show->format);
            answer["unit"] = show->unit;
            answer["shownFor"] = std::round(ads.shownFor() * 1e3) / 1e3;
            answer["length"] = show->length;
            answer["closeAfter"] = ads.closeAfter();
            answer["closable"] = ads.closable();
            answer["closeBox"] =
                ads.closable() ? json::array({box.centre().x, box.centre().y}) : json(nullptr);
            answer["closeBoxRect"] = ads.closable() ? rectJson(box) : json(nullptr);
        }
        json banners = json::array();
        for (const auto& [b, r] : ads.bannerRects(w, h))
            banners.push_back({{"network", platform::ads::networkName(b.network)},
                               {"format", platform::ads::formatName(b.format)},
                               {"unit", b.unit},
                               {"rect", rectJson(r)}});
        answer["banners"] = banners;
        return answer;
    };

    // The phone's home button and the way back: the application pauses and resumes as on a
    // phone. Back in front it stays paused while a full-screen ad still covers it.
    t["app"] = [](Driver::State& s, const Args& a) {
        a.allow({"action"});
        const std::string action = a.string("action");
        if (action == "background")
            s.engine.setApplicationPaused(true);
        else if (action == "foreground")
            s.engine.setApplicationPaused(platform::adScreen().fullScreenShowing());
        else
            fail("\"action\" must be \"background\" or \"foreground\"");
        return json{{"paused", s.engine.applicationPaused()}};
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
