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

/// The side of each icon in the UI's atlas, pixels; the atlas's width.
inline constexpr int kAtlasPixels = 96;
inline constexpr int kAtlasWidth = 1024;

/// Every icon as a square image of `pixels` on a side, by sprite name.
std::vector<std::pair<std::string, engine::Image>> Paint(int pixels = kAtlasPixels);

/// The icons packed into one atlas (null, logged, if they do not fit).
engine::SpriteAtlasPtr BuildAtlas(int pixels = kAtlasPixels);

/// Starts painting the UI's icons on a worker thread (once; Install waits for them).
void StartPainting();
/// Builds the atlas once (from what StartPainting painted, if it ran) and hands it to the UI style.
void Install();

} // namespace game::UiIcons
