#pragma once
// The spring jump: a character state that throws the runner along a long, high arc over a fixed
// stretch of track at the speed it had when it sprang, with rows of coins along the arc and a bonus
// box just past its end. Left and right still change lanes in the air; a down swipe cuts the arc
// short with a roll. The worn protections pause for the arc like they do in flight.

#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/common/PropType.h"
#include "game/run/CharacterState.h"

#include <vector>

namespace game {

class Character;
class CharacterCamera;
class Game;
class SpringJumpCoinsManager;
class ISpringBonusBox;

class SpringJump : public CharacterState {
public:
    static SpringJump* Instance();

    engine::Sequence Begin() override;
    /// Down ends the arc with a roll; left and right change lanes; up does nothing.
    void HandleSwipe(SwipeDir dir) override;
    bool PauseActiveModifiers() const override { return true; }
    /// Back to running: collisions on, the protections resumed, falling from the arc's end speed.
    void EndSpring();
    void Stop();

    /// Arc indices that get a coin row: i in [0, endRow) with i > startRow.
    static std::vector<int> RowIndices(int rows, int startRow, int endRow);
    engine::Event<> OnStart, OnHangtime, OnStop;

    bool isActive = false;
    engine::Vector3 cameraOffset{0.0f, 33.0f, -33.0f};
    float cameraAimOffset = 20.0f;
    float jumpHeight = 95.0f;
    float jumpDistance = 800.0f;
    float characterChangeTrackLength = 60.0f;
    PropType powerType = PropType::springJump;
    /// Height over the arc's progress 0..1, as a share of jumpHeight (a bell when the scene has none).
    engine::KeyframeCurve jumpCurve;
    float smoothCameraXDuration = 0.05f;
    float fadeInPosition = 0.1f;
    float hangtimePosition = 0.5f;
    /// The jump height whose speed the runner falls with when the arc ends.
    float finalJumpSpeed = 20.0f;
    int rows = 5, startRowPosition = 1, endRowPosition = 1;
    bool reachedHangtime = false;
    /// Springs cut short by a down swipe.
    int cutShort = 0;
    /// How far past the arc's end the bonus box stands, and how far past it the box and the arc's
    /// coins are cleared.
    float bonusBoxAhead = 20.0f, cleanUpAhead = 100.0f;

    void Start() override;
    const char* TypeName() const override { return "SpringJump"; }

private:
    void FindCollaborators();
    engine::Sequence CleanUp(float endZ);
    Game* game_ = nullptr;
    Character* character_ = nullptr;
    CharacterCamera* camera_ = nullptr;
    SpringJumpCoinsManager* coinsManager_ = nullptr;
    ISpringBonusBox* bonusBox_ = nullptr;
    engine::ScopedConnection menuLink_;
    bool ended_ = false;
};

} // namespace game
