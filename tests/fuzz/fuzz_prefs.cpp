// Fuzz target: arbitrary bytes as the preference store's file. Opening it must either read
// a whole store or set the file aside; a store that was read must come back the same after
// it is written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("salon_fuzz_prefs_" + std::to_string(::getpid()));
    engine::log::setEcho(false);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / engine::Prefs::kFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const size_t before = engine::log::count();
    engine::Prefs first(dir.string());
    const bool setAside = engine::log::count() != before;
    if (setAside != !fs::exists(dir / engine::Prefs::kFileName)) std::abort();
    if (setAside && !first.values().empty()) std::abort(); // defaults after a bad file
    if (!setAside) {
        auto values = first.values();
        first.setInt("__probe", 1);
        first.deleteKey("__probe");
        if (!first.flush()) std::abort();
        engine::Prefs second(dir.string());
        if (engine::log::count() != before) std::abort(); // our own file must read back
        if (second.values() != values) std::abort();
    }
    engine::log::clear();
    return 0;
}
