// The preference store: integers, floats and strings by key, kept in one file of the data
// folder. Writes go to a new file that is synced and renamed over the old one, so a kill at
// any moment leaves either the old or the new file. An unreadable file is set aside under
// another name and the store starts empty.
#pragma once
#include <map>
#include <string>
#include <variant>
#include <vector>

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

    bool dirty() const { return dirty_; }
    bool flush(); // false (and logged) when the file could not be written
    const std::string& filePath() const { return file_; }

    static constexpr const char* kFileName = "prefs.json";

private:
    void load();
    std::string dir_, file_;
    std::map<std::string, Stored> values_;
    bool dirty_ = false;
    bool writeFailing_ = false;
};

} // namespace engine
