/*
 * Saves a picture of the finished look as a numbered PNG and lets the menu page through the saved
 * ones. SaveLook gathers the objects to paint and starts Keep, which waits for the off-screen
 * shot, then has a worker encode it and call gallery::save. The folder links the two components:
 * LookGallery reads it through list when Open runs, and show decodes one file at a time. The
 * number in a file's name decides its age, and save and show count on list putting the newest
 * first.
 */
#include "game/gallery/look_gallery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/assets/pictures.h"
#include "engine/core/log.h"
#include "game/shell/ads_call.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/picture.h"
#include "platform/platform.h"

namespace game {

namespace gallery {

namespace {

namespace fs = std::filesystem;

// "look_000012.png" -> 12; -1 for any other name.
long long numberOf(const std::string& name) {
    constexpr std::string_view prefix = "look_", suffix = ".png";
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Twelve digits stay far below the limit of long long, so stoll cannot throw for range. The
    // digit test also turns away a sign or a space, which stoll would accept.
    if (digits.empty() || digits.size() > 12 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(digits);
}

std::string nameOf(long long number) {
    char buf[32];
    // %06 pads but never cuts: 7 gives look_000007.png and 1234567 gives look_1234567.png, which
    // numberOf reads back just as well.
    std::snprintf(buf, sizeof buf, "look_%06lld.png", number);
    return buf;
}

void drop(const Look& look) {
    if (!platform::removeFile(look.file)) {
        engine::log::warn("Gallery: cannot remove the old look " + look.file);
        return;
    }
    platform::events::emit("gallery", {{"action", "dropped"}, {"file", look.file}});
}

} // namespace

std::string folder() {
    const std::string base = platform::persistentFolder();
    return base.empty() ? "" : platform::pathIn(base, "gallery");
}

std::vector<Look> list() {
    std::vector<Look> out;
    const std::string dir = folder();
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return out;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const long long number = numberOf(it->path().filename().string());
        if (number < 0 || !it->is_regular_file(ec)) continue;
        out.push_back({it->path().string(), it->file_size(ec), number});
    }
    std::sort(out.begin(), out.end(),
              [](const Look& a, const Look& b) { return a.number > b.number; });
    return out;
}

std::string save(const std::vector<uint8_t>& png, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    const std::string dir = folder();
    if (dir.empty()) return fail("this run keeps no files");
    if (png.empty() || png.size() > kMaxBytes) return fail("the picture does not fit the gallery");
    std::string why;
    if (!platform::makeFolder(dir, &why)) return fail(why);
    std::vector<Look> looks = list();
    // One above the newest, not the count of files: with looks 5 to 28 kept, the next is 29, so it
    // cannot clash with a kept one.
    const long long number = looks.empty() ? 1 : looks.front().number + 1;
    const std::string file = platform::pathIn(dir, nameOf(number));
    // Room first, so the new picture fits beside the others in the browser's storage too.
    uintmax_t total = png.size();
    size_t kept = 0;
    // Walks from the newest and counts how many may stay. With 24 looks it stops at kept = 23,
    // leaving a place for the new picture. By size, a new 500,000 bytes and looks of 700,000 each
    // reach 1,900,000 after two; a third would pass 2,097,152, so kept is 2 and everything older
    // goes.
    for (; kept < looks.size(); ++kept) {
        if (kept + 1 >= static_cast<size_t>(kMaxLooks) || total + looks[kept].bytes > kMaxBytes)
            break;
        total += looks[kept].bytes;
    }
    for (size_t i = looks.size(); i > kept; --i)
        drop(looks[i - 1]); // oldest first
    if (!platform::writeFileAtomically(file, png.data(), png.size(), &why)) return fail(why);
    platform::events::emit("gallery", {{"action", "saved"}, {"file", file}, {"bytes", png.size()}});
    return file;
}

} // namespace gallery

namespace {
constexpr engine::Vec2 kFrame{300, 400}; // the gallery's picture frame, canvas units
} // namespace

// ---- the final show's picture ---------------------------------------------------------------

void LookKeeper::SaveLook() {
    if (busy_) return; // one picture per show
    DressUpObj* dresser = Dresser.get();
    if (!dresser) {
        engine().reportContentError(this, "Dresser", "not set: no picture");
        return;
    }
    std::vector<engine::Ref<engine::GameObject>> roots;
    if (engine::GameObject* character = dresser->lookRoot()) roots.emplace_back(character);
    if (roots.empty()) {
        engine().reportContentError(this, "SaveLook", "no dressed character to picture");
        return;
    }
    for (const auto& extra : Extras)
        if (extra) roots.push_back(extra);
    // Set only once there is something to paint, so a call that failed above can be repeated.
    // Nothing clears it afterwards, so a failed shot is not tried again by this component.
    busy_ = true;
    startCoroutine(Keep(std::move(roots)), "Keep");
}

// The list comes by value because the coroutine goes on after SaveLook has returned; a reference
// to its local would dangle.
engine::Task LookKeeper::Keep(std::vector<engine::Ref<engine::GameObject>> roots) {
    auto shot =
        engine::draw::takeSnapshot(std::move(roots), {.maxWidth = gallery::kPictureWidth,
                                                      .maxHeight = gallery::kPictureHeight});
    co_await engine::waitUntil([&shot] { return shot->done; });
    if (!shot->ok()) {
        engine::log::warn("Gallery: the look is not kept (" + shot->error + ")");
        co_return;
    }
    // Encoding and the gallery's files are a worker's: the show goes on meanwhile.
    struct Kept {
        std::string file, why;
    };
    // The job captures its own copy of the shot handle and touches no member of the component. The
    // path and the reason travel back in Kept.
    auto keep = platform::runJob(platform::Lane::Files, [shot] {
        Kept kept;
        const std::vector<uint8_t> png =
            platform::encodePng(shot->rgba.data(), shot->width, shot->height, 4);
        kept.file = gallery::save(png, &kept.why);
        return kept;
    });
    co_await engine::waitUntil([&keep] { return keep.done(); });
    saved = keep.result().file;
    if (saved.empty())
        engine::log::warn("Gallery: the look is not kept (" + keep.result().why + ")");
}

SALON_REFLECT(LookKeeper, r) {
    r.field("Dresser", &LookKeeper::Dresser);
    r.field("Extras", &LookKeeper::Extras);
    r.field("saved", &LookKeeper::saved);
    r.method("SaveLook", &LookKeeper::SaveLook);
}

// ---- the menu's gallery -----------------------------------------------------------------------

void LookGallery::Open() {
    list_ = gallery::list();
    looks = static_cast<int>(list_.size());
    if (Panel)
        Panel->setActive(true);
    else
        engine().reportContentError(this, "Panel", "not set: the gallery cannot open");
    show(0);
}

void LookGallery::Close() {
    if (Panel) Panel->setActive(false);
    // The image lets go of the sprite before the picture behind it is removed. exchange leaves
    // sprite_ empty, so onDestroy or a second Close has nothing to remove twice.
    if (Picture) Picture->sprite = {};
    if (!sprite_.empty()) engine::assets::removePicture(std::exchange(sprite_, {}));
}

void LookGallery::Prev() { show(shown - 1); }
void LookGallery::Next() { show(shown + 1); }

void LookGallery::show(int index) {
    const int count = static_cast<int>(list_.size());
    // Prev on the first look and Next on the last stay where they are: with 5 looks, index 5
    // becomes 4. An empty list is handled apart because clamp with an upper bound of -1 is
    // undefined.
    shown = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    file = count == 0 ? "" : list_[static_cast<size_t>(shown)].file;
    if (EmptyNote) EmptyNote->setActive(count == 0);
    if (ShareBtn) ShareBtn->setActive(count > 0);
    if (PrevBtn) PrevBtn->setActive(shown > 0);
    if (NextBtn) NextBtn->setActive(shown + 1 < count);
    if (Counter)
        Counter->text = count == 0 ? "" : std::to_string(shown + 1) + " / " + std::to_string(count);
    if (!Picture) return;
    // Hidden until the new look is decoded, so a file that cannot be read leaves an empty frame
    // and not the former look beside the new counter.
    Picture->gameObject().setActive(false);
    if (file.empty()) return;
    std::string bytes, why;
    if (!platform::readFile(file, gallery::kMaxBytes, bytes, &why)) {
        engine::log::warn("Gallery: cannot read " + file + " (" + why + ")");
        return;
    }
    auto picture = platform::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           bytes.size(), {gallery::kMaxBytes, 2048, 2048});
    if (!picture.ok()) {
        engine::log::warn("Gallery: " + file + " is not a picture (" + picture.info.error + ")");
        return;
    }
    // The old picture goes only when its successor is decoded. After a failed read sprite_ still
    // names the hidden one, which the next success, Close or onDestroy removes.
    if (!sprite_.empty()) engine::assets::removePicture(sprite_);
    sprite_ = engine::assets::addPicture(
        "gallery/look", {picture.info.width, picture.info.height, std::move(picture.rgba)},
        {0.5f, 0.5f}, 100);
    Picture->sprite = {sprite_};
    // Fitted into the frame with its own shape.
    if (auto* rect = Picture->gameObject().getComponent<engine::UiRect>()) {
        const float w = static_cast<float>(picture.info.width);
        const float h = static_cast<float>(picture.info.height);
        // The smaller ratio wins, so both sides fit: 360 x 480 gives about 0.833 either way, hence
        // 300 x 400; a 360 x 240 picture takes 0.833 over 1.667 and becomes 300 x 200.
        const float fit = std::min(kFrame.x / w, kFrame.y / h);
        rect->size = {w * fit, h * fit};
    }
    Picture->gameObject().setActive(true);
}

void LookGallery::Share() {
    if (file.empty()) return;
    std::string text = "My new look from Salon!";
    // text is captured by reference and read right after the call, so the replacement counts only
    // if the lambda has run by then. An empty textToShare keeps the default.
    callAds(*this, "Share", [&](AdsManager& ads) {
        if (!ads.textToShare.empty()) text = ads.textToShare;
    });
    platform::device().share(file, text, "My look");
}

void LookGallery::onDestroy() {
    if (!sprite_.empty()) engine::assets::removePicture(std::exchange(sprite_, {}));
}

SALON_REFLECT(LookGallery, r) {
    r.field("Panel", &LookGallery::Panel);
    r.field("Picture", &LookGallery::Picture);
    r.field("Counter", &LookGallery::Counter);
    r.field("EmptyNote", &LookGallery::EmptyNote);
    r.field("ShareBtn", &LookGallery::ShareBtn);
    r.field("PrevBtn", &LookGallery::PrevBtn);
    r.field("NextBtn", &LookGallery::NextBtn);
    r.field("shown", &LookGallery::shown);
    r.field("looks", &LookGallery::looks);
    r.field("file", &LookGallery::file);
    r.method("Open", &LookGallery::Open);
    r.method("Close", &LookGallery::Close);
    r.method("Prev", &LookGallery::Prev);
    r.method("Next", &LookGallery::Next);
    r.method("Share", &LookGallery::Share);
}

} // namespace game
