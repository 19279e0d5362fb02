// The salon line's selection screens (character, hairstyle, boy hairstyle) and the entry
// screen with its chasing lights and blinking eyes.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace game {

class characterSelection : public engine::Component {
    SALON_COMPONENT(characterSelection)
public:
    static inline engine::Ref<characterSelection> Instance;
    static inline bool FromCharSelection = false;
    static characterSelection* instance() { return Instance.get(); }

    std::vector<engine::Ref<engine::GameObject>> characters;
    engine::Ref<engine::GameObject> Leftarrow, Rightarrow, loadingPanel, ch2, WatchVideos;
    int counter = 0;

    void start() override;
    void SelectCharacter();
    void boyScene();
    void boyStyle();
    void RightArrow();
    void LeftArrow();
    void CharOnOff(int index);
    void UnlockSecond();
    void Home();

    static constexpr const char* kHairScreen = "HairSelection_vorla";

private:
    int pressedNumber() const; // the pressed button's name as a number; content error if not
    void openSecond();
    void leaveFor(const char* scene);
};

class ui : public engine::Component {
    SALON_COMPONENT(ui)
public:
    std::vector<engine::Ref<engine::GameObject>> Lights, Eyes;
    engine::Ref<engine::GameObject> loadingPanel;
    int counter = 1;

    void start() override;
    void OpenCharacterSelection(); // bound as "characterSelection"
    void Lightning();
    void Blink();
    engine::Task CloseEyes(engine::Ref<engine::GameObject> eyes);
};

} // namespace game
