#pragma once
// Mirrors a layout left to right (a left-handed HUD): anchors, pivot and offset flip about the
// parent's vertical centre line, and left-aligned text becomes right-aligned. Mirroring twice
// gives the layout back.

namespace engine {

class GameObject;

/// Mirrors the widget on `go`; with `children`, every widget below it too (so a row keeps its
/// parts in mirrored order).
void MirrorHorizontally(GameObject& go, bool children);

} // namespace engine
