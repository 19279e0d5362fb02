// The preference store: integers, floats and strings by key, kept in one file of the data
// folder. Writes go to a new file that is synced and renamed over the old one, so a kill at
// any moment leaves either the old or the new file. An unreadable file is set aside under
// another name and the store starts empty.
//
// A frame never writes the file: at its end the engine hands a copy of the changed values to
// the store's background writer (save()), which turns the newest copy into the file's text
// and writes it; an older copy is never written after a newer one. flush() is the
// synchronous form, for quitting and going to the background: it returns once the newest
// values are on disk. A failed write is logged once per run of failures and retried at the
// end of every later frame (dirty() stays true).
//
// Deterministic stores (the default: tests and stepped runs) are waited for after each
// frame's own work (settle()), so a file read after a step holds that step's changes and
// every run writes the same files in the same order; the wait is not counted as the frame's
// cost, since a real-time game never waits for it. Without threads (the browser) the write
// runs inside save().
#pragma once
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/background_writer.h"

namespace engine {

class Prefs {
public:
    using Stored = std::variant<int, float, std::string>;

    // Empty dir: memory only (nothing is written).
    explicit Prefs(std::string dir = "");

    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    const std::map<std::string, Stored>& values() const { return values_; }

    // Changed since the last copy went to the writer, or the newest write failed.
    bool dirty() const { return dirty_ || writer_.failed(); }
    void save();   // a copy of the values to the writer; no file work here
    void settle(); // deterministic stores: waits for what save() handed over
    bool flush();  // the newest values on disk; false (and logged) when they could not be
    const std::string& filePath() const { return file_; }
    // Off for the real-time game, whose frames never wait for the writer.
    void setDeterministic(bool on) { deterministic_ = on; }
    // Starts the writer's thread at launch rather than in the frame of the first change.
    void startWriter() {
        if (!file_.empty()) writer_.start();
    }

    static constexpr const char* kFileName = "prefs.json";

private:
    void load();
    bool write(const std::map<std::string, Stored>& copy); // on the writer's thread
    std::string dir_, file_;
    std::map<std::string, Stored> values_;
    bool dirty_ = false;
    bool deterministic_ = true;
    bool saved_ = false;        // a copy went to the writer
    bool writeFailing_ = false; // the writer's own: failures are logged once per run of them
    BackgroundWriter writer_;   // last: it finishes its write before the fields it reads go
};

} // namespace engine
