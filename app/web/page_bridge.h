// What the game hands to the page around it: toasts drawn on the page, links opened in a new
// tab, shares through the Web Share interface (else a download of the file), and the
// preference store copied into the browser's local storage after every write, and the gallery's
// pictures as they are kept and dropped (the page puts them back into the data folder before
// the game starts). Main thread only.
#pragma once
#include <string>

namespace engine {
class Engine;
}

namespace web::page {

// Follows the platform's events from now on. A driven page keeps links on the page (they
// stay in the event list for the driver).
void start(engine::Engine& engine, bool drivenPage);
// After every frame and every command: new events to the page, a rewritten store saved.
void sync();
// The page replaces its canvas with this sentence and a reload button.
void fail(const std::string& sentence);
// The page notes the time of the first drawn frame.
void firstFrameDrawn();

} // namespace web::page
