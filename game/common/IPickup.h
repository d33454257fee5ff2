#pragma once
// Anything the character collects on contact (coins, power-ups, chests, keys, letters): the
// character finds it among the touched object's children and hands it the pickup-effects object.
// The pickups room derives every kind from it.

#include "engine/core/Component.h"
#include "game/common/IPickupParticles.h"

namespace game {

class IPickup : public engine::Component {
public:
    /// Applies the pickup's effect once; `particles` is the character's pickup-effects object.
    virtual void NotifyPickup(IPickupParticles& particles) = 0;
};

/// The character's pickup entry: magnets hand it what they pulled in, so a pulled pickup is
/// collected exactly as a touched one.
class IPickupCollector {
public:
    virtual ~IPickupCollector() = default;
    virtual void NotifyPickup(IPickup& pickup) = 0;
};

/// A tramcar stop: taken rather than picked up (it starts or ends a ride).
class ITramcarPickup : public engine::Component {
public:
    virtual void NotifyTake() = 0;
};

} // namespace game
