/*
 * Writes a run to a file of one JSON object per line, and plays such a file back to check that the
 * game does the same again. The first line is a header with the launch settings and the data
 * folder's files; the lines after it are requests, answers, touches, frame steps and a closing
 * state, in the order they happened. A replay restores the folder, launches the game, then walks
 * the entries with one cursor shared by its main loop and the window's step source. The first
 * mismatch is kept and reported in a single result line.
 */
#include "app/replay.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/driver/driver.h"
#include "app/launch.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "nlohmann/json.hpp"
#include "platform/jobs.h"
#include "platform/platform.h"

namespace app {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Stored in the header as "salonReplay"; readEntries refuses a recording that carries another
// number.
constexpr int kFormat = 1;
// 8 MiB for one file and 32 MiB for the folder, counted on the raw bytes before base64 makes them
// a third longer.
constexpr uintmax_t kMaxFileBytes = 8u << 20; // a data file larger than this is not kept
constexpr uintmax_t kMaxFolderBytes = 32u << 20;
constexpr const char* kOutputs[] = {"analytics.jsonl"}; // written by the run, never read

// The indent of -1 keeps the object on one line, which the format depends on since readEntries
// parses line by line. Bytes that are not valid UTF-8 become the replacement character; the
// library's default would throw in the middle of a run.
std::string dumpLine(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// These names are the file format: actionNamed turns them back, so a change here needs the same
// change there.
const char* actionName(engine::input::PointerAction a) {
    switch (a) {
    case engine::input::PointerAction::Down:
        return "down";
    case engine::input::PointerAction::Move:
        return "move";
    case engine::input::PointerAction::Up:
        return "up";
    }
    return "move";
}

// ---- base64 (binary files of the data folder) ----------------------------------------------

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as 24 bits and writes them as four 6-bit letters, padding a short
// last group with '='. The single byte 0x41 gives n = 0x410000, whose top two groups are both 16,
// so the result is "QQ==".
std::string toBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Gathers 6 bits per letter and emits a byte whenever 8 are there. "QQ==" reaches 12 bits holding
// 1040; shifting right by 4 gives 0x41, and the 4 bits left over are dropped at the '='. False at
// the first character outside the alphabet, line breaks included, with out then holding what was
// decoded so far.
bool fromBase64(const std::string& text, std::string& out) {
    out.clear();
    uint32_t n = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* at = std::strchr(kAlphabet, c);
        // strchr also finds the terminating zero of the alphabet, so a zero byte in the text needs
        // its own test or it would count as value 64.
        if (!at || c == 0) return false;
        // Old bits run off the top of the unsigned n without harm: at most 12 of its low bits are
        // still wanted.
        n = (n << 6) | static_cast<uint32_t>(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((n >> bits) & 0xff);
        }
    }
    return true;
}

// Decides between text and base64 for a recorded file. A zero byte is refused although UTF-8
// allows it, so files with one go to base64.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        // The lead byte's high bits give the sequence length: 0xE2 shifted right by 4 is 14, so
        // three bytes. A stray continuation byte matches no case and gets 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The data folder as the run finds it: every file by its path inside the folder, as text
// where it is UTF-8, else base64; what is too large is named under "skipped".
void recordFolder(const std::string& dir, json& header) {
    json files = json::array(), skipped = json::array();
    uintmax_t total = 0;
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(dir, ec)) {
        std::vector<fs::path> paths;
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) paths.push_back(it->path());
        // Directory iteration has no fixed order. Sorting makes the header the same for the same
        // folder, and also settles which files get in before the folder limit is reached.
        std::sort(paths.begin(), paths.end());
        for (const fs::path& p : paths) {
            const std::string rel = fs::relative(p, dir, ec).generic_string();
            bool output = false;
            for (const char* o : kOutputs)
                output = output || rel == o;
            if (output) continue;
            const uintmax_t size = fs::file_size(p, ec);
            // A file that does not fit is passed over but the loop goes on, so a smaller one later
            // can still be kept: with 28 MiB taken, one of 6 MiB is skipped and a following one of
            // 4 MiB just fits. The error is tested first because file_size returns no usable size
            // when it fails.
            if (ec || size > kMaxFileBytes || total + size > kMaxFolderBytes) {
                skipped.push_back(rel);
                continue;
            }
            total += size;
            const std::string bytes = readBytes(p);
            if (validUtf8(bytes))
                files.push_back({{"path", rel}, {"text", bytes}});
            else
                files.push_back({{"path", rel}, {"base64", toBase64(bytes)}});
        }
    }
    header["files"] = files;
    header["skipped"] = skipped;
}

// Puts the recorded files into a fresh data folder. "" or why not.
std::string restoreFolder(const json& header, const std::string& dir) {
    for (const json& f : header.value("files", json::array())) {
        const std::string rel = f.value("path", "");
        // Normalizing first folds inner steps, so "a/../../b" becomes "../b" and looking at the
        // first component is enough. The empty name is tested before *p.begin(), which an empty
        // path does not have.
        const fs::path p = fs::path(rel).lexically_normal();
        if (rel.empty() || p.is_absolute() || *p.begin() == "..")
            return "the recording names a data file outside its folder: " + rel;
        std::string bytes;
        if (f.contains("text"))
            bytes = f["text"].get<std::string>();
        else if (!fromBase64(f.value("base64", ""), bytes))
            return "the recorded data file " + rel + " is not valid base64";
        const fs::path target = fs::path(dir) / p;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return "cannot write " + target.string();
    }
    return "";
}

// The answer with the run's data folder written as "$DATA", to compare across folders.
std::string normalized(std::string text, const std::string& data) {
    if (data.empty()) return text;
    // The folder is searched for as it appears inside a JSON string, with its escapes but without
    // the outer quotes. With data "/tmp/a", "/tmp/a/shots/x.png" becomes "$DATA/shots/x.png".
    const std::string quoted = json(data).dump().substr(1, json(data).dump().size() - 2);
    // The search resumes 5 characters on, the length of "$DATA", so the replacement itself is
    // never searched.
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 5))
        text.replace(at, quoted.size(), "$DATA");
    return text;
}

// Answers that measure the machine rather than the game (memory, microseconds).
bool measuresMachine(const json& request) {
    return request.is_object() && request.value("cmd", "") == "stats";
}

} // namespace

// ---- recording ------------------------------------------------------------------------------

std::unique_ptr<Recorder> Recorder::open(const std::string& file, const LaunchOptions& launch,
                                         bool windowClock, std::string* error) {
    // Must run before the engine is built on the data folder, because the header has to hold the
    // files as they were before the run changed them. An existing recording of the same name is
    // emptied. Null with the reason in *error when the file cannot be opened.
    std::unique_ptr<Recorder> r(new Recorder());
    r->file_ = file;
    r->out_ = std::fopen(file.c_str(), "w");
    if (!r->out_) {
        if (error) *error = "cannot write the recording " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    r->launch_ = std::time(nullptr);
    const auto& c = launch.config;
    // The game's own content is stored as null, so a replay uses the content folder of the build
    // that plays it. Another folder is made absolute, so that it is still found from a different
    // working directory. "size" becomes an array because its list holds plain numbers, not name
    // and value pairs.
    json header = {{"salonReplay", kFormat},
                   {"seed", c.seed},
                   {"size", {c.screenWidth, c.screenHeight}},
                   {"scene", launch.scene},
                   {"content", c.contentDir == gameContentDir() ? json(nullptr)
                                                                : json(fs::absolute(c.contentDir))},
                   {"clock", windowClock ? "window" : "fixed"},
                   {"launchTime", static_cast<long long>(r->launch_)},
                   {"data", c.dataDir}};
    recordFolder(c.dataDir, header);
    r->write(dumpLine(header));
    return r;
}

Recorder::~Recorder() {
    // out_ is null when open() could not create the file and drops the half-made recorder; fclose
    // must not be given null.
    if (out_) std::fclose(out_);
}

// Flushes after each line, so a run that dies still leaves the entries written before that point.
void Recorder::write(const std::string& line) {
    if (failed_ || !out_) return;
    if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) < 0 ||
        std::fflush(out_) != 0) {
        failed_ = true; // once: the run goes on without its recording
        engine::log::warn("Replay: the recording " + file_ + " cannot be written (" +
                          std::strerror(errno) + "); it stops here");
    }
}

// A request that parses as an object is stored as one, and the replay sends it re-serialized: the
// same content, though spacing and key order may change. Everything else, such as broken JSON, is
// kept as text so the driver gets the same bad line again. An overlong line leaves just a mark,
// its text being of no use to the replay.
void Recorder::request(long long frame, std::string_view line, bool tooLong) {
    json entry = {{"frame", frame}};
    if (tooLong) {
        entry["tooLong"] = true;
    } else {
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_object() && !parsed.is_discarded())
            entry["cmd"] = parsed;
        else
            entry["raw"] = std::string(line);
    }
    write(dumpLine(entry));
}

void Recorder::answer(long long frame, const std::string& answer) {
    json parsed = json::parse(answer, nullptr, false);
    write(dumpLine({{"frame", frame}, {"answer", parsed}}));
}

// Coordinates are floats widened to double and printed with enough digits to come back as the same
// float.
void Recorder::touch(long long frame, engine::input::PointerAction action, engine::Vec2 screen) {
    write(dumpLine({{"frame", frame}, {"touch", {actionName(action), screen.x, screen.y}}}));
}

// The exact step matters: the replay feeds it back to the engine, and a rounded one would let time
// drift from the recorded run.
void Recorder::step(long long frame, float dt) { write(dumpLine({{"frame", frame}, {"dt", dt}})); }

// Call it while the engine is still alive, after the last frame. Later calls do nothing. A
// recording without this entry replays as not complete, and its final state is not compared.
void Recorder::end(engine::Engine& engine) {
    if (ended_) return;
    ended_ = true;
    const driver::StateSummary state = driver::summarizeState(engine);
    write(dumpLine({{"frame", engine.time().frame},
                    {"end", {{"scene", engine.scenes().activeName()}, {"state", state.digest}}}}));
}

// Writes the request before handling it and the answer after, so steps and touches recorded while
// the command runs land between the two. The frame is read again for the answer because the
// command may have moved it. With a null recorder it just answers.
std::string answerRecorded(driver::Driver& driver, engine::Engine& engine, std::string_view line,
                           bool tooLong, Recorder* recorder) {
    if (recorder) recorder->request(engine.time().frame, line, tooLong);
    std::string answer = tooLong ? driver::Driver::tooLongAnswer() : driver.handle(line);
    if (recorder) recorder->answer(engine.time().frame, answer);
    return answer;
}

// ---- replaying ------------------------------------------------------------------------------

namespace {

struct Entry {
    long long frame = 0;
    json j;
};

struct Outcome {
    bool same = true;
    std::string divergence; // the first place the replay went another way
    long long requests = 0;
    json shots = json::array();
    // Keeps the first reason only, since later differences tend to follow from it. The order
    // matters: same is still true when the text is stored.
    void differ(std::string why) {
        if (same) divergence = std::move(why);
        same = false;
    }
};

bool readEntries(const std::string& file, json& header, std::vector<Entry>& entries,
                 std::string& why) {
    std::ifstream in(file);
    if (!in) {
        why = "cannot read the recording " + file;
        return false;
    }
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            why = file + ":" + std::to_string(number) + " is not a JSON object";
            return false;
        }
        if (number == 1) {
            if (j.value("salonReplay", 0) != kFormat) {
                why = file + " is not a salon recording (format " + std::to_string(kFormat) + ")";
                return false;
            }
            header = std::move(j);
            continue;
        }
        if (!j.contains("frame") || !j["frame"].is_number_integer()) {
            why = file + ":" + std::to_string(number) + " has no frame";
            return false;
        }
        // Braced lists are evaluated left to right, so the frame is read before j is moved from.
        entries.push_back({j["frame"].get<long long>(), std::move(j)});
    }
    if (header.is_null()) {
        why = file + " is empty";
        return false;
    }
    return true;
}

std::string newDataFolder() {
    std::string pattern = (fs::temp_directory_path() / "salon-replay-XXXXXX").string();
    // mkdtemp fills in the X's in place and needs a writable buffer ending in zero. An empty
    // result means the folder could not be made.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// The reverse of actionName; an unknown name counts as a move.
engine::input::PointerAction actionNamed(const std::string& s) {
    if (s == "down") return engine::input::PointerAction::Down;
    if (s == "up") return engine::input::PointerAction::Up;
    return engine::input::PointerAction::Move;
}

} // namespace

// Returns 0 when the replay matched, 1 when it diverged and 2 when it could not start. In each
// case one JSON line goes to out.
int replay(const ReplayOptions& options, std::FILE* out) {
    std::string made; // a data folder this replay made itself, removed when it cannot run
    // Removes only a folder this replay created, never one the caller named. Once the game has
    // launched this is no longer used, and the folder stays for the result line to point to.
    auto refuse = [&](const std::string& why) {
        std::error_code ignored;
        if (!made.empty()) fs::remove_all(made, ignored);
        std::fputs((dumpLine({{"ok", false}, {"error", why}}) + "\n").c_str(), out);
        std::fflush(out);
        return 2;
    };
    json header;
    std::vector<Entry> entries;
    std::string why;
    if (!readEntries(options.file, header, entries, why)) return refuse(why);

    std::string data = options.dataDir;
    std::error_code ec;
    if (data.empty()) {
        data = made = newDataFolder();
        if (data.empty()) return refuse("cannot make a data folder for the replay");
    } else if (fs::exists(data, ec) && !fs::is_empty(data, ec)) {
        return refuse("the replay's data folder " + data + " is not empty");
    }
    fs::create_directories(data, ec);
    if (std::string bad = restoreFolder(header, data); !bad.empty()) return refuse(bad);
    const std::string shots = options.shotsDir.empty() ? data + "/shots" : options.shotsDir;
    fs::create_directories(shots, ec);

    LaunchOptions launchOptions;
    auto& c = launchOptions.config;
    c.seed = header.value("seed", 1ull);
    const json size = header.value("size", json::array({540, 960}));
    c.screenWidth = size.size() == 2 ? size[0].get<int>() : 540;
    c.screenHeight = size.size() == 2 ? size[1].get<int>() : 960;
    // Indexing a missing key adds a null, so an absent "content" and a recorded null both lead to
    // this build's own folder.
    c.contentDir =
        header["content"].is_string() ? header["content"].get<std::string>() : gameContentDir();
    c.dataDir = data;
    launchOptions.scene = header.value("scene", "");
    launchOptions.headless = options.headless;
    const std::string recordedData = header.value("data", "");

    Game game;
    if (!launch(launchOptions, game, &why)) return refuse("the game does not start: " + why);
    engine::Engine& eng = *game.engine;
    GameHost& host = *game.host;
    const std::time_t launchTime = header.value("launchTime", 0ll);
    // Set after launch and before the first frame, just as main() does for a recorded run, so both
    // see the same time at the same point. The fraction is cut off: at unscaledTime 12.9 the clock
    // reads launchTime + 12.
    platform::device().setClock([&eng, launchTime] {
        return launchTime + static_cast<std::time_t>(eng.time().unscaledTime);
    });
    platform::jobs::setDeterministic(true);

    Outcome outcome;
    size_t at = 0;
    const bool windowClock = header.value("clock", "fixed") == "window";
    // A window's frames take their recorded steps, after the touches that came before them.
    auto nextStep = [&]() -> float {
        while (at < entries.size()) {
            const json& j = entries[at].j;
            if (j.contains("touch")) {
                const json& t = j["touch"];
                eng.system<engine::input::Input>().queue(actionNamed(t[0].get<std::string>()),
                                                         {t[1].get<float>(), t[2].get<float>()});
                ++at;
                continue;
            }
            if (j.contains("dt")) {
                if (entries[at].frame != eng.time().frame)
                    outcome.differ("a frame recorded at " + std::to_string(entries[at].frame) +
                                   " came at " + std::to_string(eng.time().frame));
                const float dt = j["dt"].get<float>();
                ++at;
                return dt;
            }
            break;
        }
        // Reached at a request, an end entry or the end of the file. The cursor stays put for the
        // main loop to handle that entry, and an ordinary 1/60 s step lets the replay go on.
        outcome.differ("the replay ran a frame (" + std::to_string(eng.time().frame) +
                       ") that the recording does not have");
        return 1.0f / 60.0f;
    };
    // Has to be in place before the launch frame, whose own step is in a window's recording too.
    if (windowClock) host.setStepSource(nextStep);

    host.frame(); // the launch frame, as every run has
    driver::Driver drv(eng, host);
    bool ended = false;
    std::string endScene, endState;
    while (at < entries.size() && !host.windowClosed()) {
        const Entry& e = entries[at];
        const json& j = e.j;
        if (j.contains("touch") || j.contains("dt")) {
            // On the fixed clock no step source is set, so a frame would not consume the entry; it
            // is reported and stepped over to keep the loop moving.
            if (!windowClock) {
                outcome.differ("a window's frame in a recording on the fixed clock");
                ++at;
                continue;
            }
            host.frame(); // consumes its touches and its step
            continue;
        }
        if (j.contains("end")) {
            ended = true;
            endScene = j["end"].value("scene", "");
            endState = j["end"].value("state", "");
            if (e.frame != eng.time().frame)
                outcome.differ("the run ended at frame " + std::to_string(e.frame) +
                               ", the replay at " + std::to_string(eng.time().frame));
            ++at;
            break;
        }
        if (j.contains("answer")) {
            outcome.differ("an answer without its request at frame " + std::to_string(e.frame));
            ++at;
            continue;
        }
        if (e.frame != eng.time().frame)
            outcome.differ("request " + std::to_string(outcome.requests + 1) + " came at frame " +
                           std::to_string(e.frame) + ", the replay is at " +
                           std::to_string(eng.time().frame));
        std::string line;
        json request;
        bool tooLong = j.value("tooLong", false);
        if (j.contains("cmd")) {
            request = j["cmd"];
            // Screenshots go to the replay's own folder, under their recorded names.
            if (request.value("cmd", "") == "screenshot" && request.contains("file") &&
                request["file"].is_string()) {
                // Only the last part of the recorded path is used: "pics/a.png" is written as
                // a.png in the shots folder.
                const std::string shot =
                    (fs::path(shots) / fs::path(request["file"].get<std::string>()).filename())
                        .string();
                request["file"] = shot;
                outcome.shots.push_back(shot);
            }
            line = dumpLine(request);
        } else if (j.contains("raw")) {
            line = j["raw"].get<std::string>();
        }
        // Moves on before the command is handled. If the command runs frames in a window
        // recording, nextStep takes their entries from here, which leaves the cursor on the
        // answer.
        ++at;
        ++outcome.requests;
        const std::string answer = tooLong ? driver::Driver::tooLongAnswer() : drv.handle(line);
        // The answer may be absent when the recording was cut off after its request; then there is
        // nothing to compare. The comparison is on text, with the recorded side written by
        // dumpLine, so another key order or spacing in the new answer counts as a difference.
        if (at < entries.size() && entries[at].j.contains("answer")) {
            const std::string recorded = dumpLine(entries[at].j["answer"]);
            if (!measuresMachine(request) &&
                normalized(recorded, recordedData) != normalized(answer, data))
                outcome.differ("request " + std::to_string(outcome.requests) + " (" + line +
                               ") answered " + answer + "; the recording has " + recorded);
            ++at;
        }
        // Quitting is expected only when the end entry comes next, or when the recording stops
        // here without one.
        if (drv.quitRequested() && at < entries.size() && !entries[at].j.contains("end"))
            outcome.differ("the game quit at frame " + std::to_string(eng.time().frame) +
                           " before the recording ended");
    }
    const driver::StateSummary state = driver::summarizeState(eng);
    if (ended && state.digest != endState)
        outcome.differ("the final state differs: " + state.digest + " where the run had " +
                       endState);
    if (ended && eng.scenes().activeName() != endScene)
        outcome.differ("the replay ends in " + eng.scenes().activeName() + ", the run in " +
                       endScene);
    // "ok" and "complete" are separate: a recording cut short can match as far as it goes, giving
    // ok true and complete false.
    json result = {{"ok", outcome.same},
                   {"complete", ended},
                   {"requests", outcome.requests},
                   {"frame", eng.time().frame},
                   {"scene", eng.scenes().activeName()},
                   {"state", state.digest},
                   {"data", data},
                   {"shots", outcome.shots}};
    if (!outcome.same) result["divergence"] = outcome.divergence;
    std::fputs((dumpLine(result) + "\n").c_str(), out);
    std::fflush(out);
    // Writes the store out here because a windowed replay leaves through _Exit, which runs no
    // destructors. The host goes next, while the engine it refers to still exists.
    eng.prefs().flush();
    game.host.reset();
    platform::reset();
    return outcome.same ? 0 : 1;
}

} // namespace app
