// The gallery of looks: a picture of each finished look, the character alone, kept in the
// persistent folder's "gallery" sub-folder as look_<number>.png (numbers grow, so the
// smallest is the oldest). The folder holds at most kMaxLooks pictures and kMaxBytes in all:
// a new look drops the oldest until both hold, so it also fits the browser's local storage,
// where the page keeps a copy of every file (the "gallery" events tell it what changed).
//
//   LookKeeper  (final show)  paints the dressed character off screen and saves her.
//   LookGallery (menu)        shows the looks one at a time, newest first, and shares one
//                             through the share sheet (its button sits behind the gate).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/snapshot.h"
#include "engine/ui/ui.h"
#include "game/dressup/dressup_obj.h"

namespace game {

namespace gallery {

inline constexpr size_t kMaxBytes = 2u << 20;
inline constexpr int kMaxLooks = 24;
inline constexpr int kPictureWidth = 360, kPictureHeight = 480;

std::string folder(); // "" when the run keeps no files

struct Look {
    std::string file;
    uintmax_t bytes = 0;
    long long number = 0;
};
std::vector<Look> list(); // newest first

// Saves the PNG bytes as the newest look, then drops the oldest past the limits (an emitted
// "gallery" event for each). The new file's path, or "" with the reason in *error.
std::string save(const std::vector<uint8_t>& png, std::string* error = nullptr);

} // namespace gallery

// On the dress-up scene: SaveLook (bound after the final show starts) paints the dressed
// character, her wig, lenses and lips, nothing else, and keeps the picture in the gallery.
class LookKeeper : public engine::Component {
    SALON_COMPONENT(LookKeeper)
public:
    engine::Ref<DressUpObj> Dresser;                     // the scene's dress-up controller
    std::vector<engine::Ref<engine::GameObject>> Extras; // the scene's wigs, lenses and lips
    std::string saved;                                   // the last picture's path

    void SaveLook();
    engine::Task Keep(std::vector<engine::Ref<engine::GameObject>> roots);

private:
    bool busy_ = false;
};

// The menu's gallery panel: Open shows the newest look, Prev and Next walk the looks, Share
// hands the shown one to the share sheet, Close hides the panel.
class LookGallery : public engine::Component {
    SALON_COMPONENT(LookGallery)
public:
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::Image> Picture;
    engine::Ref<engine::Text> Counter;         // "2 / 5"
    engine::Ref<engine::GameObject> EmptyNote; // shown when there is no look yet
    engine::Ref<engine::GameObject> ShareBtn, PrevBtn, NextBtn;
    int shown = 0;    // index in the list, newest first
    int looks = 0;    // in the list when last opened
    std::string file; // the shown look's file

    void Open();
    void Close();
    void Prev();
    void Next();
    void Share();
    void onDestroy() override;

private:
    void show(int index);
    std::vector<gallery::Look> list_;
    std::string sprite_;
};

} // namespace game
