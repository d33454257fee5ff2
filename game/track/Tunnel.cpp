/*
 * Turns a trigger volume into start and end calls on the running state, and answers height queries
 * along a stair. Awake derives length and slope from the two markers, and the trigger handlers and
 * queries rely on those values.
 */
#include "game/track/Tunnel.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/track/Track.h"

#include <cmath>

namespace game {

namespace {
// The initializer does the registration during static initialization; the constant only gives it a
// place to run.
const bool kTunnelRegistered = engine::ComponentRegistry::Declare<Tunnel>("Tunnel")
                                   // "type" names the component in scene data.
                                   .Field("tunnelType", &Tunnel::type)
                                   .Field("tunnelLength", &Tunnel::tunnelLength)
                                   .Field("start", &Tunnel::start)
                                   .Field("end", &Tunnel::end);
} // namespace

// The markers override the length from the scene data. Without both, the length comes from the
// collider's bounds, or stays as authored if there is no collider, and the section counts as flat.
void Tunnel::Awake() {
    if (!start || !end) {
        if (auto* c = GetComponent<engine::Collider>()) {
            const auto b = c->bounds();
            tunnelLength = b.max.z - b.min.z;
        }
        slope = 0.0f;
        return;
    }
    tunnelLength = end->position().z - start->position().z;
    // Markers at y 0, z 10 and y 5, z 30 give length 20 and slope 0.25, about 14 degrees. Equal z
    // values would divide by zero, hence the test.
    slope = tunnelLength != 0.0f ? (end->position().y - start->position().y) / tunnelLength : 0.0f;
}

// Looked up at each event, and null while there is no track; the handlers then do nothing.
TunnelRunner* Tunnel::Runner() const {
    const Track* t = Track::Instance();
    return t ? t->tunnels : nullptr;
}

void Tunnel::OnTriggerEnter(engine::Collider& other) {
    TunnelRunner* r = Runner();
    if (!r || !other.CompareTag("Player")) return;
    switch (type) {
    case TunnelType::Tunnel:
        r->StartTunnel(tunnelLength);
        break;
    case TunnelType::Upstair:
        r->StartUpstair(tunnelLength, *this);
        r->SetCanJump(false);
        break;
    case TunnelType::Downstair:
        r->StartDownstair(tunnelLength, *this);
        r->SetCanJump(false);
        break;
    default:
        break;
    }
}

// Mirrors OnTriggerEnter case by case, so the jump ban set on entering a stair is lifted here.
void Tunnel::OnTriggerExit(engine::Collider& other) {
    TunnelRunner* r = Runner();
    if (!r || !other.CompareTag("Player")) return;
    switch (type) {
    case TunnelType::Tunnel:
        r->EndTunnel();
        break;
    case TunnelType::Upstair:
        r->EndUpstair();
        r->SetCanJump(true);
        break;
    case TunnelType::Downstair:
        r->EndDownstair();
        r->SetCanJump(true);
        break;
    default:
        break;
    }
}

// z counts from the section's start, not from the world origin. With slope 0.25 and length 20, z 8
// lies 2 above the start.
float Tunnel::GetYFromZ(float z) const {
    if (z < tunnelLength) return slope * z + (start ? start->position().y : 0.0f);
    return GetEndY();
}

float Tunnel::GetEndY() const {
    return end ? end->position().y : 0.0f;
}

float Tunnel::SlopeDegrees() const {
    return std::atan(slope) * engine::Mathf::Rad2Deg;
}

} // namespace game
