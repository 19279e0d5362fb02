// salon_validate [--content DIR] [--assets MANIFEST] [--max-draw-calls N] [--screens DIR]
//                [--seconds S]
//
// Checks the game's content (see validate.h). Problems go to standard output, one line each;
// a summary with each screen's draw calls and the run time goes to standard error. With
// --screens, each scene's first frame and busiest moment go to DIR as PNGs (validate.h);
// --seconds is how long each scene runs. Exits 1
// when there is any problem, 2 on bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/validate/validate.h"

int main(int argc, char** argv) {
    salon::validate::Options options;
    options.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--content" && hasValue)
            options.contentDir = argv[++i];
        else if (a == "--assets" && hasValue)
            options.manifestPath = argv[++i];
        else if (a == "--max-draw-calls" && hasValue)
            options.maxDrawCalls = std::atoi(argv[++i]);
        else if (a == "--screens" && hasValue)
            options.screensDir = argv[++i];
        else if (a == "--seconds" && hasValue)
            options.secondsPerScene = static_cast<float>(std::atof(argv[++i]));
        else {
            std::fprintf(stderr, "usage: salon_validate [--content DIR] [--assets MANIFEST] "
                                 "[--max-draw-calls N] [--screens DIR] [--seconds S]\n");
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const salon::validate::Report report = salon::validate::run(options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!report.setupError.empty()) {
        std::printf("%s\n", report.setupError.c_str());
        return 1;
    }
    for (const auto& line : report.problems)
        std::printf("%s\n", line.c_str());
    for (const auto& s : report.screens)
        std::fprintf(stderr, "  %-26s %d draw calls\n", s.scene.c_str(), s.drawCalls);
    std::fprintf(stderr, "salon_validate: %zu scenes, %zu problems, %.2f s\n",
                 report.screens.size(), report.problems.size(), seconds);
    return report.problems.empty() ? 0 : 1;
}
