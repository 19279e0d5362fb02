// The later downloads of the browser build: the atlas pages and sounds that the first download
// leaves out arrive while the game runs (the page fetches them, tools/web/plan_assets.py
// decides which). The engine's scene switch waits for a scene's files through this, then for
// the browser to decode its pages (the game uploads them at their first draw), and the page
// hears of every scene change so it fetches the files of the scenes that scene opens first.
// Main thread only.
#pragma once

namespace engine {
class Engine;
}

namespace web::downloads {

// Reads the plan (ASSETS/web_assets.json) and installs the scenes' readiness; without a plan
// (fixture content) every scene is ready. decodeAhead: a switch also waits for the browser to
// decode the scene's pages; only with the real-time clock (a driven page runs a command's
// frames in one go, and the browser's decodes finish between its tasks, not within).
void follow(engine::Engine& engine, const char* assetsDir, bool decodeAhead);

} // namespace web::downloads
