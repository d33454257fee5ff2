#pragma once
// Everything the run core reaches outside its own room, by the interface each owner fills. A
// default-built set is all do-nothing implementations; the composition root (app/Boot.cpp) puts a
// RunWiring with the real ones into the scene before the main scene loads, and the controller
// takes it when it is created. Tests assign a recording fake.

#include "engine/core/Component.h"
#include "game/common/IAdEvents.h"
#include "game/common/ICharacterAttachmentCollection.h"
#include "game/common/ICharacterRendering.h"
#include "game/common/ICoinPool.h"
#include "game/common/IFlightPowerups.h"
#include "game/common/IFreeRewardManager.h"
#include "game/common/IGameStats.h"
#include "game/common/IHelmetPermission.h"
#include "game/common/IMenuAnimation.h"
#include "game/common/IMovingTrains.h"
#include "game/common/IPlayerOptions.h"
#include "game/common/IPlayerProfile.h"
#include "game/common/IPublisherSdk.h"
#include "game/common/IRevive.h"
#include "game/common/ISaveMeButton.h"
#include "game/common/ISky.h"
#include "game/common/ISlideInMessages.h"
#include "game/common/ISoundManager.h"
#include "game/common/ISpawnUpgradeManager.h"
#include "game/common/ITasksManager.h"
#include "game/common/IUIScreenController.h"

namespace game {

/// The shared do-nothing implementation of an interface (they hold no state).
template <class NullT> NullT& NullService() {
    static NullT instance;
    return instance;
}

struct RunContracts {
    IGameStats* stats = &NullService<NullGameStats>();
    ICharacterAttachmentCollection* attachment = &NullService<NullCharacterAttachmentCollection>();
    ITasksManager* tasks = &NullService<NullTasksManager>();
    ISoundManager* sound = &NullService<NullSoundManager>();
    ISky* sky = &NullService<NullSky>();
    ICharacterRendering* characterRendering = &NullService<NullCharacterRendering>();
    IMenuAnimation* menuAnimation = &NullService<NullMenuAnimation>();
    ICoinPool* coins = &NullService<NullCoinPool>();
    IMovingTrains* trains = &NullService<NullMovingTrains>();
    IFlightPowerups* flight = &NullService<NullFlightPowerups>();
    ISpawnUpgradeManager* spawning = &NullService<NullSpawnUpgradeManager>();
    IUIScreenController* screens = &NullService<NullUIScreenController>();
    IRevive* revive = &NullService<NullRevive>();
    ISaveMeButton* saveMe = &NullService<NullSaveMeButton>();
    IFreeRewardManager* freeRewards = &NullService<NullFreeRewardManager>();
    IPublisherSdk* sdk = &NullService<NullPublisherSdk>();
    IAdEvents* ads = &NullService<NullAdEvents>();
    IPlayerProfile* profile = &NullService<NullPlayerProfile>();
    IPlayerOptions* options = &NullService<NullPlayerOptions>();
    ISlideInMessages* slideIn = &NullService<NullSlideInMessages>();
    IHelmetPermission* helmet = &NullService<NullHelmetPermission>();
};

/// The do-nothing set, for run objects that have no controller.
inline const RunContracts& NoRunContracts() {
    static const RunContracts none;
    return none;
}

/// Carries the composition root's contracts into the scene; the controller copies them when it is
/// created. The implementations it points to outlive the scene.
class RunWiring : public engine::Component {
public:
    RunContracts contracts;
    const char* TypeName() const override { return "RunWiring"; }
};

} // namespace game
