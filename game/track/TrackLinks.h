#pragma once
// What the track asks of the run, the character, the camera and the flypack. The run controller
// and the flypack implement these and hand them to the Track; until they do, the track treats
// the character and camera as absent (no fade-in) and lays landing pieces without pickups.

namespace engine {
class GameObject;
}

namespace game {

class TrackPiece;

class TrackCharacterLink {
public:
    virtual ~TrackCharacterLink() = default;
    /// True while both the character and its camera exist.
    virtual bool HasCharacterAndCamera() const = 0;
    virtual float CharacterZ() const = 0;
    /// The character's height (y of its position).
    virtual float CharacterY() const = 0;
    /// The z the character camera is moving to.
    virtual float CameraZ() const = 0;
    /// Forget the piece the character stands on (Restart).
    virtual void ClearOnTrackPiece() = 0;
    /// The run's forward speed in units/s (a moving train's autopilot drives on at it); 0 when
    /// there is no run.
    virtual float CurrentSpeed() const { return 0.0f; }
};

/// The run's speed, for set pieces that time their animation to the runner.
class TrackSpeedLink {
public:
    virtual ~TrackSpeedLink() = default;
    /// The minimum run speed (the start of the speed curve).
    virtual float MinSpeed() const = 0;
    virtual float CurrentSpeed() const = 0;
};

class TrackFlypackLink {
public:
    virtual ~TrackFlypackLink() = default;
    /// Puts the landing power-ups on the landing piece laid at `z`.
    virtual void PlacePickups(float z) = 0;
};

} // namespace game
