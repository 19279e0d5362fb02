// Links to the app store's pages. Identifiers go into the query percent-encoded, so outside
// data can never change the link's shape (real package names come out unchanged).
#pragma once
#include <string>

namespace game {

inline constexpr const char* kStoreAddress = "https://play.google.com";

enum class StorePage {
    AppDetails, // "/store/apps/details?id=<package>"
    Developer,  // "/store/apps/dev?id=<developer>"
};

std::string PercentEncode(const std::string& text); // everything but A-Z a-z 0-9 - . _ ~
std::string StoreLink(StorePage page, const std::string& id);

} // namespace game
