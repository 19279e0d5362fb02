// The app's folders and the few file operations the services need.
//
// The persistent folder is the data folder (the preference store's, --data in driver runs);
// the temporary folder is its sub-folder "temp", made on first use. Writes go to a new file
// beside the target, renamed over it when complete, so a reader never sees half a file.
// Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

std::string persistentFolder(); // "" when the run keeps no files (memory-only tests)
std::string temporaryFolder();  // "" likewise; made if missing

// Joins a folder and a plain name with "/".
std::string pathIn(const std::string& folder, const std::string& name);
// A plain file or folder name: not empty, no separator, not "." or "..".
bool isPlainName(const std::string& name);

bool fileExists(const std::string& path);
bool makeFolder(const std::string& path, std::string* error = nullptr); // with its parents
// Reads the whole file; false when missing, unreadable or larger than maxBytes (with why).
bool readFile(const std::string& path, size_t maxBytes, std::string& out,
              std::string* error = nullptr);
bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* error = nullptr);
bool removeFile(const std::string& path); // true when it is gone (or never was)
bool renameFile(const std::string& from, const std::string& to, std::string* error = nullptr);

} // namespace platform
