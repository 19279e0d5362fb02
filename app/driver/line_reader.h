// Lines of a file descriptor, each cut off at a cap: a longer line is skipped as a whole and
// reported as too long, so a runaway writer cannot make us hold more than the cap.
#pragma once
#include <cstddef>
#include <string>

namespace driver {

class LineReader {
public:
    enum class Result { Line, TooLong, End };
    LineReader(int fd, size_t maxBytes) : fd_(fd), max_(maxBytes) {}
    // Blocks until a whole line (without its newline), a skipped long line, or the end.
    // A last line without a newline still counts.
    Result next(std::string& line);

private:
    bool fill(); // false at the end of input or on a read error
    int fd_;
    size_t max_;
    std::string buf_;
    size_t pos_ = 0;
    bool end_ = false;
};

} // namespace driver
