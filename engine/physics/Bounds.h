#pragma once
// A collider's world box is the engine's one axis-aligned box type (centre and extents, with
// min() / max()), shared with the renderer so both rooms can be used in one translation unit.

#include "engine/render/Bounds.h"
