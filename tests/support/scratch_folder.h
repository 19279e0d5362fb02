// A test's own empty folder in the system's temporary folder, removed with the object.
//
// Test processes run side by side: ctest -j, the default and the sanitizer trees, several
// checkouts on one machine. A fixed folder name lets one process wipe or overwrite another's
// files mid-test, so the name carries the process id as well as the caller's name.
//
//   const testsupport::ScratchFolder scratch("salon_rate_test");
//   config.dataDir = scratch.path().string();
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
