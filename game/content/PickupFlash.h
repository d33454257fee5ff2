#pragma once
// The flash of a taken power-up: a bright star burst at the runner's chest that pops up and fades.

namespace game {

class PickupParticles;

/// Builds the flash under the effects object's character (hidden until a power-up is taken) and
/// makes it the effects object's power-up flash, with its growth curve.
void BuildPickupFlash(PickupParticles& effects);

} // namespace game
