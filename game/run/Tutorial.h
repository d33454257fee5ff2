#pragma once
// One trigger point of the tutorial piece. When the runner leaves its volume it can show a hint
// message, play the arrow that shows which way to swipe, set whether the helmet may be ridden
// from here on, and, on the last point, finish the tutorial for good.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"

#include <string>

namespace engine {
class Collider;
class GameObject;
} // namespace engine

namespace game {

class Character;
class Game;
class Track;

class Tutorial : public engine::Behaviour {
public:
    bool displayText = false;
    std::string text;
    bool displayMesh = false;
    float meshDir = 0.0f; ///< degrees about the view axis: 0 points up, 90 left, -90 right, 180 down
    float time = 1.0f;    ///< seconds of the arrow's slide
    bool allowHelmet = false;
    bool endTutorial = false;

    /// Where the arrow slides, in front of the camera (local to it).
    static constexpr float kArrowDistance = 20.0f;

    void Start() override;
    void Update() override;
    void OnTriggerExit(engine::Collider& other) override;
    const char* TypeName() const override { return "Tutorial"; }

    /// The arrow animation (exposed for tests; a trigger point starts it itself).
    engine::Sequence ArrowAnimation();

private:
    void Find();
    bool TutorialDone() const;
    engine::GameObject* Arrow();

    engine::Handle<Game> game_;
    engine::Handle<Character> character_;
    engine::Handle<Track> track_;
    engine::Handle<engine::GameObject> mesh_;
};

} // namespace game
