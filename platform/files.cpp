/*
 * Builds paths under the data folder and wraps the file calls made on them. Operations answer with
 * a bool, and those that take `error` fill it only on failure and only when the caller passed one.
 * A write goes through a ".part" file that is renamed over the target as the last step, so a
 * failure before that leaves the old target as it was.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace platform {

namespace fs = std::filesystem;

std::string persistentFolder() { return dataDir(); }

std::string temporaryFolder() {
    const std::string base = persistentFolder();
    // Without this, pathIn would give plain "temp" and the folder would be made in the working
    // directory.
    if (base.empty()) return "";
    const std::string dir = pathIn(base, "temp");
    makeFolder(dir);
    return dir;
}

std::string pathIn(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool isPlainName(const std::string& name) {
    // The NUL test matters because c_str() calls such as open() would cut the name there.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool makeFolder(const std::string& path, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // Looks again instead of trusting create_directories, which also returns false when another
    // thread made the folder first.
    if (fs::is_directory(path)) return true;
    if (error) *error = "cannot make the folder " + path + " (" + ec.message() + ")";
    return false;
}

bool readFile(const std::string& path, size_t maxBytes, std::string& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<long long>(in.tellg());
    // tellg() gives -1 on failure, so the sign is tested before the unsigned cast. A file of
    // exactly maxBytes passes.
    if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) {
        if (error) *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    in.seekg(0);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(out.data(), size)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* error) {
    const std::string part = path + ".part";
    auto failed = [&](const char* what) {
        // The message is built before unlink(), which may overwrite errno.
        if (error) *error = std::string(what) + " " + path + " (" + std::strerror(errno) + ")";
        ::unlink(part.c_str());
        return false;
    };
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("cannot write");
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        // write() may take less than asked: if it takes 4 of 10 bytes, `p` moves on 4 and 6 are
        // left. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return failed("cannot write");
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // close() can report a late write error, so it is checked before the old target is replaced.
    if (::close(fd) != 0) return failed("cannot write");
    if (::rename(part.c_str(), path.c_str()) != 0) return failed("cannot replace");
    return true;
}

bool removeFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    // Judged by absence, so a file that was never there counts as removed.
    return !fs::exists(path, ec);
}

bool renameFile(const std::string& from, const std::string& to, std::string* error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (error) *error = "cannot rename " + from + " to " + to + " (" + std::strerror(errno) + ")";
    return false;
}

} // namespace platform
