// Settings of the services: the cross promotion's descriptor address, its limits and
// time-outs, and the sub-folder that receives shared pictures.
//
// Read once per run from content/settings/services.json, then from services.json in the data
// folder, whose keys override (tests point the promotion at their server there). A value of
// the wrong type or outside its range logs one line naming the file and key and keeps the
// value before it. Limits and time-outs can only be made smaller than the packaged ones.
#pragma once
#include <string>

namespace game {

struct ServicesSettings {
    std::string descriptorAddress; // empty: no descriptor is asked for
    long maxDescriptorBytes = 64 * 1024;
    long maxPictureBytes = 2 * 1024 * 1024;
    int maxPictureSide = 2048;
    int maxApps = 32;
    double connectSeconds = 5;
    double totalSeconds = 15;
    int maxRedirects = 3;
    std::string shareSubFolder = "SharedPictures";

    // The running engine's settings, read on first use in that engine.
    static const ServicesSettings& current();
    // Reads the two files (a missing file is no fault).
    static ServicesSettings read(const std::string& packagedFile, const std::string& dataFile);
};

} // namespace game
