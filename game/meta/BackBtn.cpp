/*
 * Declares the component and its two fields to the registry during static initialisation, as a
 * constant's initialiser.
 */
#include "game/meta/BackBtn.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {
namespace {
const bool kBackBtnRegistered = [] {
    engine::ComponentRegistry::Declare<BackBtn>("BackBtn")
        .Field("action", &BackBtn::action)
        .Field("ScreenNameToOpen", &BackBtn::ScreenNameToOpen);
    return true;
}();
} // namespace
} // namespace game
