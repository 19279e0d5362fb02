// Work handed to another thread where the build has threads (natively); the browser build,
// which has none, runs it when its result is first asked for. Results come back through
// std::future; the work must not touch the engine's state.
#pragma once
#include <future>
#include <utility>

namespace engine {

template <class Work> auto inBackground(Work&& work) {
#ifdef __EMSCRIPTEN__
    return std::async(std::launch::deferred, std::forward<Work>(work));
#else
    return std::async(std::launch::async, std::forward<Work>(work));
#endif
}

} // namespace engine
