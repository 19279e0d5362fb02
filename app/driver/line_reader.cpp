/*
 * Splits a descriptor's bytes into lines through one buffer that next() and fill() share. next()
 * looks for a newline from pos_ and calls fill() when there is none; fill() discards the bytes
 * before pos_ and appends one read.
 */
#include "app/driver/line_reader.h"

#include <cerrno>
#include <unistd.h>

namespace driver {

bool LineReader::fill() {
    // Once set, end_ stays set: after end of input or a read error, no further read is tried.
    if (end_) return false;
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    char chunk[65536];
    while (true) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buf_.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        end_ = true;
        return false;
    }
}

LineReader::Result LineReader::next(std::string& line) {
    bool skipping = false;
    while (true) {
        size_t nl = buf_.find('\n', pos_);
        if (nl != std::string::npos) {
            const size_t len = nl - pos_;
            // The tail of a skipped line may be short, so skipping decides here as well as length.
            if (skipping || len > max_) {
                pos_ = nl + 1;
                return Result::TooLong;
            }
            line.assign(buf_, pos_, len);
            pos_ = nl + 1;
            return Result::Line;
        }
        if (buf_.size() - pos_ > max_) {
            // Too long already: drop what we hold and keep reading to its newline.
            skipping = true;
            buf_.clear();
            pos_ = 0;
        }
        if (!fill()) {
            if (skipping) {
                buf_.clear();
                pos_ = 0;
                return Result::TooLong;
            }
            if (pos_ < buf_.size()) {
                line.assign(buf_, pos_, std::string::npos);
                buf_.clear();
                pos_ = 0;
                if (line.size() > max_) return Result::TooLong;
                return Result::Line;
            }
            return Result::End;
        }
    }
}

} // namespace driver
