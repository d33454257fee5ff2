#pragma once
// The game's icons, painted in code at start-up and packed into the UI's sprite atlas: the coin,
// the key, pause, the settings gear, the awards trophy and one icon per power-up kind (named as
// the upgrade table's `iconName`). Flat shapes with a dark outline, so each reads on any of the
// environments at the size of a thumb.

#include "engine/render/SpriteAtlas.h"

#include <string>
#include <utility>
#include <vector>

namespace game::UiIcons {

/// Every icon as a square image of `pixels` on a side, by sprite name.
std::vector<std::pair<std::string, engine::Image>> Paint(int pixels = 96);

/// The icons packed into one atlas (null, logged, if they do not fit).
engine::SpriteAtlasPtr BuildAtlas(int pixels = 96);

/// Builds the atlas once and hands it to the UI style.
void Install();

} // namespace game::UiIcons
