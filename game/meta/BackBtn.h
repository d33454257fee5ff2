#pragma once
// What the back key (Escape on the desktop, the back button on Android) does on one screen or
// popup. The screen controller reads the key once per frame and hands it to the component of the
// popup on show, else of the top screen, so one press never acts twice.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"

#include <string>

namespace game {

RW_ENUM(ScreenChangeType, PushScreen = 0, SwitchScreen = 1, BackToPrevious = 2, QueuePopup = 3,
        ClosePopup = 4, ExitGame = 5, SaveMePopup = 6, NotEnoughCurrency = 7)

class BackBtn : public engine::Behaviour {
public:
    ScreenChangeType action = ScreenChangeType::BackToPrevious;
    std::string ScreenNameToOpen;
    const char* TypeName() const override { return "BackBtn"; }
};

} // namespace game
