#pragma once
// The run-start offer on the HUD: once a run is under way (after the intro, never on the tutorial
// track) a button slides in for each single-use item the player holds (a headstart, a score
// booster). They go after 5 s, when a flight ends, or with the run; a tap uses one item from the
// stock. A button that has gone does nothing, however late the tap.

#include "engine/core/Component.h"
#include "engine/ui/UIButton.h"
#include "game/common/ITasksManager.h"
#include "game/common/PropType.h"

#include <vector>

namespace game {

/// What the offer needs of the run controller.
class RunStartHost {
public:
    virtual ~RunStartHost() = default;
    /// True once per run, when the intro has ended on a course that is not the tutorial's.
    virtual bool TakeSlideinReady() = 0;
    virtual bool IsInGame() const = 0;
    virtual bool IsInFlight() const = 0;
    virtual void Megaheadstart() = 0;
    virtual ITasksManager& Tasks() = 0;
};

class RunStartOffer : public engine::Behaviour {
public:
    /// The composition root's host (null: the offer never shows).
    static void SetHost(RunStartHost* host);

    /// The kinds offered, in order (scene data; headstart2000 and scorebooster are understood).
    std::vector<PropType> offered{PropType::headstart2000, PropType::scorebooster};
    float showSeconds = 5.0f;

    void Awake() override;
    void Update() override;
    /// A tap on the button of `kind` (ignored unless it is showing).
    void Use(PropType kind);
    bool IsShowing(PropType kind) const;
    const char* TypeName() const override { return "RunStartOffer"; }

private:
    engine::UIButton* ButtonFor(PropType kind) const;
    void HideAll();
    engine::UIButton* headstart_ = nullptr;
    engine::UIButton* scorebooster_ = nullptr;
    float shownAt_ = 0.0f;
    bool showing_ = false;
    bool wasFlying_ = false;
};

} // namespace game
