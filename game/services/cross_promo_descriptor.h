// The cross promotion's descriptor: a downloaded JSON object listing the studio's other apps.
//
//   {"Version": 3, "AppsList-Android": [{"AppTitle": "...", "IconUrl": "https://...",
//                                        "Id": "com.studio.game"}, ...]}
//
// ParseDescriptor checks it as outside input: one JSON object; "Version" a 32-bit integer;
// the list an array of objects, of which the first `maxApps` are kept (the rest noted in
// `note`); "AppTitle", "IconUrl" and "Id" strings when present (a missing list, title or
// address reads as empty); "Id" 1 to 255 bytes; "IconUrl" empty or http(s). Anything else
// rejects the whole descriptor with the reason. The entry whose Id is this app's own is
// dropped.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace game {

struct AppItem {
    std::string AppTitle, IconUrl, Id;
};

struct CrossPromoDescriptor {
    int Version = 0;
    int AppsCount = 0; // entries kept
    std::vector<AppItem> Items;
};

struct DescriptorLimits {
    size_t maxBytes = 64 * 1024;
    int maxApps = 32;
};

inline constexpr const char* KEY_VERSION = "Version";
inline constexpr const char* KEY_APPLIST = "AppsList";
inline constexpr const char* KEY_ANDROID = "-Android";

// The descriptor, or none with `error` saying why (": ..." so it follows a prefix).
std::optional<CrossPromoDescriptor>
ParseDescriptor(const std::string& text, const std::string& ownId, const DescriptorLimits& limits,
                std::string& error, std::string* note = nullptr);

// Outside text for a log line: control characters and non-ASCII bytes escaped (\n, \u0001,
// \xC3), cut to `maxBytes` with "..." after it.
std::string OneLine(const std::string& text, size_t maxBytes = 64 * 1024);

} // namespace game
