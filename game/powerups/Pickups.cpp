/*
 * Carries a touched pickup through to its effect on worn attachments, stats, profile and
 * particles, and handles tramcar stops and daily letters alongside. A pickup copies the shared
 * contracts in Awake() and then follows its track object: being laid arms it, being parked disarms
 * it. NotifyPickup() checks and clears canPickup, tallies the pickup, runs the kind's Apply() and
 * then hides it. Letter pickups also register with one scene manager, which reads the wanted
 * letter from the profile and pushes it to them. Any contract may be null, so uses are guarded or
 * fall back to a default.
 */
#include "game/powerups/Pickups.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/common/ICharacterAttachmentCollection.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/Tramcar.h"

#include <algorithm>

namespace game {
namespace {

// Returns a copy, so a pickup keeps the contracts as they stood when it woke. A failed search is
// not cached: that caller gets all-null contracts and the next call searches again.
PickupContracts FindContracts() {
    // Every pickup of the catalogue asks as it is built: search the scene once, not per pickup.
    static engine::Handle<PickupWiring> cache;
    PickupWiring* w = cache.Get();
    if (!w) {
        w = engine::Scene::Current().FindObjectOfType<PickupWiring>(true);
        if (w) cache = engine::Handle<PickupWiring>(w);
    }
    return w ? w->contracts : PickupContracts{};
}

// Lets the kinds call the profile without a null check; with none wired, the calls land in an
// object that does nothing.
PickupProfile& ProfileOf(const PickupContracts& c) {
    static NullPickupProfile none; // stateless
    return c.profile ? *c.profile : none;
}

} // namespace

// ---- Collaborators ----

void PickupTally::NoteUnbuilt(const std::string& kind) {
    // operator[] inserts false for a kind not seen before, so the first call falls through to the
    // log and later ones return.
    bool& noted = noted_[kind];
    if (noted) return;
    noted = true;
    engine::Log::Info("The ", kind, " power-up is not built yet; its pickup starts nothing");
}

// ---- The base ----

void PowerupPickup::Awake() {
    // The contracts, collider and renderers are gathered before the listener connects, so its
    // first callback already finds them. The callbacks call virtual methods, which is how
    // DailyLetterPickup's own OnActivate() gets run from this base code.
    contracts_ = FindContracts();
    pickupCollider = GetComponent<engine::Collider>();
    renderers = gameObject()->GetComponentsInChildren<engine::Renderer>(true);
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
}

void PowerupPickup::OnDestroy() {
    // The callbacks capture this, so they must be gone before the pickup is.
    listener_.Disconnect();
}

GameStats& PowerupPickup::stats() const {
    return contracts_.stats ? *contracts_.stats : GameStats::Instance();
}

// Changes the look only. The collider and canPickup stay as they are, so a hidden pickup can still
// be collectable, as a letter pickup with no letter is.
void PowerupPickup::SetVisible(bool visible) {
    for (engine::Renderer* r : renderers)
        r->SetEnabled(visible);
}

// Reaches the same armed state as OnActivate() but also switches the object itself on.
void PowerupPickup::Activate() {
    gameObject()->SetActive(true);
    if (pickupCollider) pickupCollider->SetEnabled(true);
    SetVisible(true);
    canPickup = true;
}

void PowerupPickup::Deactivate() {
    SetVisible(false);
    gameObject()->SetActive(false);
    canPickup = false;
}

// Undoes what BaseNotifyPickup() did, so a pickup taken on an earlier laying can be taken again on
// this one.
void PowerupPickup::OnActivate() {
    if (pickupCollider) pickupCollider->SetEnabled(true);
    SetVisible(true);
    canPickup = true;
}

void PowerupPickup::OnDeactivate() {
    SetVisible(false);
    canPickup = false;
    // An unchosen or recycled pickup's trigger must not take the contact (or a magnet's reach)
    // from what stands behind it.
    if (pickupCollider) pickupCollider->SetEnabled(false);
}

void PowerupPickup::NotifyPickup(IPickupParticles& particles) {
    // CanApplyNow() is asked before anything changes, so a refused touch leaves the pickup armed,
    // visible and uncounted.
    if (!canPickup || !CanApplyNow()) return;
    // Cleared first: a kind's steps may touch other pickups, and a second contact in the same
    // frame must find this one taken.
    canPickup = false;
    ++applied;
    // Counted before Apply(), so a pickup whose effect turns out to start nothing still shows in
    // the tally.
    if (contracts_.tally) contracts_.tally->Count(Type());
    Apply(particles);
    BaseNotifyPickup();
}

void PowerupPickup::BaseNotifyPickup() {
    if (pickupCollider) pickupCollider->SetEnabled(false);
    SetVisible(false);
    canPickup = false;
}

// ---- The kinds ----

void CoinMagnetPickup::Apply(IPickupParticles& particles) {
    // With no attachments wired nothing is worn, yet the stat and the pickup effect below still
    // happen; the other worn kinds follow the same pattern.
    if (contracts_.attachments) contracts_.attachments->Add(AttachmentKind::coinMagnet);
    stats().SetCoinMagnetsPickups(stats().coinMagnetsPickups + 1);
    particles.PickedupPowerUp();
}

void DoubleScoreMultiplierPickup::Apply(IPickupParticles& particles) {
    if (contracts_.attachments) contracts_.attachments->Add(AttachmentKind::doubleScoreMultiplier);
    stats().SetDoubleMultiplierPickups(stats().doubleMultiplierPickups + 1);
    particles.PickedupPowerUp();
}

void ChestPickup::Apply(IPickupParticles& particles) {
    ProfileOf(contracts_).QueueChestReward();
    stats().SetChestPickups(stats().chestPickups + 1);
    particles.PickedupPowerUp();
    stats().AddScoreForPickup(PropType::chest);
}

void GemPickup::Apply(IPickupParticles& particles) {
    ProfileOf(contracts_).AddSaveGemToUnlock();
    stats().SetSaveMeSymbolPickup(stats().saveMeSymbolPickup + 1);
    particles.PickedupPowerUp();
    stats().CountKeyCollected();
}

void FlypackPickup::Apply(IPickupParticles& particles) {
    // The && keeps GivePowerup() from being called on null. On this early return NotifyPickup()
    // still hides the pickup and has already tallied it, but no effect plays and a running tramcar
    // ride goes on.
    if (!contracts_.powerups || !contracts_.powerups->GivePowerup(PropType::flypack)) {
        engine::Log::Warning("FlypackPickup: taken, but there is no run to fly");
        return;
    }
    particles.PickedupPowerUp();
    // The flight takes over from the ride.
    if (contracts_.attachments && contracts_.attachments->IsActive(AttachmentKind::tramcar))
        contracts_.attachments->RequestStop(AttachmentKind::tramcar, StopFlag::Abort);
}

void UnbuiltPowerupPickup::Apply(IPickupParticles&) {
    // The particles go unused, so such a pickup vanishes without a flash or sound. Without a tally
    // the note is dropped too.
    if (contracts_.tally) contracts_.tally->NoteUnbuilt(engine::EnumName(Type()));
}

void ShieldPickup::Apply(IPickupParticles& particles) {
    if (contracts_.attachments) contracts_.attachments->Add(AttachmentKind::shield);
    stats().SetShieldPickups(stats().shieldPickups + 1);
    particles.PickedupPowerUp();
}

bool SpringJumpPickup::CanApplyNow() const {
    // With no run wired the character counts as on foot, so the spring applies.
    return !(contracts_.run && contracts_.run->IsInFlypackMode());
}

void SpringJumpPickup::Apply(IPickupParticles& particles) {
    particles.PickedupPowerUp();
    // The result is ignored: the pickup effect has already played, whether or not the jump starts.
    if (contracts_.powerups) contracts_.powerups->GivePowerup(PropType::springJump);
}

void SuperShoesPickup::Apply(IPickupParticles& particles) {
    stats().SetSuperShoesPickups(stats().superShoesPickups + 1);
    if (contracts_.attachments) contracts_.attachments->Add(AttachmentKind::supershoes);
    particles.PickedupPowerUp();
}

// This class does not derive from PowerupPickup, so it repeats the base's wiring for its own
// collider and listener. It gathers no renderers, because a stop is never hidden here.
void TramcarPickup::Awake() {
    contracts_ = FindContracts();
    tigger = GetComponent<engine::Collider>();
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
}

void TramcarPickup::OnDestroy() {
    listener_.Disconnect();
    if (contracts_.tramcar) contracts_.tramcar->StopRecycled(this);
}

void TramcarPickup::OnActivate() {
    if (tigger) tigger->SetEnabled(true);
    canPickup = true;
    // Without attachments riding is false, so the car is still placed at the stop. The stop passes
    // itself along, and StopRecycled() is later given the same pointer to tell which stop is going
    // away.
    const bool riding = contracts_.attachments && contracts_.attachments->IsActive(AttachmentKind::tramcar);
    if (!riding && contracts_.tramcar) contracts_.tramcar->SetTramcarActive(transform().position(), this);
}

void TramcarPickup::OnDeactivate() {
    canPickup = false;
    // Passed by without boarding: the car must not stand on at a piece that is parked or laid
    // elsewhere.
    if (contracts_.tramcar) contracts_.tramcar->StopRecycled(this);
}

// Clearing canPickup first makes repeated contacts harmless until the stop is laid again. For
// example, a stop touched on foot adds the ride; the next stop, touched while that ride is active,
// requests its end instead.
void TramcarPickup::NotifyTake() {
    if (!canPickup) return;
    canPickup = false;
    ++takes;
    if (tigger) tigger->SetEnabled(false);
    // Without attachments the stop is still used up and counted in takes, but no ride starts or
    // ends.
    if (!contracts_.attachments) return;
    // A second stop while riding ends the ride there; it never starts another.
    if (contracts_.attachments->IsActive(AttachmentKind::tramcar))
        contracts_.attachments->RequestStop(AttachmentKind::tramcar, StopFlag::Stop);
    else
        contracts_.attachments->Add(AttachmentKind::tramcar);
}

// ---- The daily letters ----

namespace {
// One handle shared by Existing() and Instance(), so a manager made by the latter is found by the
// former.
engine::Handle<DailyLetterPickupManager>& ManagerCache() {
    static engine::Handle<DailyLetterPickupManager> cache;
    return cache;
}
} // namespace

DailyLetterPickupManager* DailyLetterPickupManager::Existing() {
    return engine::FindSceneInstance(ManagerCache());
}

DailyLetterPickupManager& DailyLetterPickupManager::Instance() {
    engine::Handle<DailyLetterPickupManager>& cache = ManagerCache();
    if (DailyLetterPickupManager* m = Existing()) return *m;
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("DailyLetterPickupManager");
    auto* m = go->AddComponent<DailyLetterPickupManager>();
    // The profile may be null here if no wiring was found; DailyLetterPickup::Awake() then
    // supplies it later.
    m->profile = FindContracts().profile;
    cache = engine::Handle<DailyLetterPickupManager>(m);
    // The word may already be set: without this the first letters of a session would be laid
    // blank (collectable but unseen) until one of them was taken.
    if (m->profile) m->UpdateLetter();
    return *m;
}

void DailyLetterPickupManager::OnDestroy() {
    pickups.clear();
}

void DailyLetterPickupManager::InitializePickup(DailyLetterPickup& pickup) {
    // The search keeps a pickup from being listed twice; registering again only refreshes its
    // letter.
    if (std::find(pickups.begin(), pickups.end(), &pickup) == pickups.end()) pickups.push_back(&pickup);
    pickup.SetLetter(letter);
}

void DailyLetterPickupManager::RemovePickup(DailyLetterPickup& pickup) {
    pickups.erase(std::remove(pickups.begin(), pickups.end(), &pickup), pickups.end());
}

void DailyLetterPickupManager::UpdateLetter() {
    // Without a profile the letter becomes 0, which hides the active letter pickups.
    letter = profile ? profile->GetNewDailyLetter() : 0;
    NotifyPickups();
}

void DailyLetterPickupManager::NotifyPickups() {
    for (DailyLetterPickup* p : pickups)
        p->SetLetter(letter);
}

void DailyLetterPickupManager::UpdateLetterAfter(float seconds) {
    StartCoroutine(UpdateLater(seconds));
}

engine::Sequence DailyLetterPickupManager::UpdateLater(float seconds) {
    // The letter is read from the profile after the wait, not before it, so the update shows what
    // is wanted at that moment.
    co_await engine::WaitSeconds(seconds);
    UpdateLetter();
}

void DailyLetterPickup::Awake() {
    // The base runs first because it fills contracts_, which the profile check below reads.
    PowerupPickup::Awake();
    DailyLetterPickupManager& manager = DailyLetterPickupManager::Instance();
    // Covers a manager that was made before a profile could be found. UpdateLetter() serves the
    // pickups already registered; this one gets its letter from InitializePickup().
    if (!manager.profile && contracts_.profile) {
        manager.profile = contracts_.profile;
        manager.UpdateLetter();
    }
    manager.InitializePickup(*this);
}

// The manager holds raw pointers, so a pickup left in its list would be written to after its
// destruction. Existing() is used because Instance() would create a new manager during teardown.
void DailyLetterPickup::OnDestroy() {
    PowerupPickup::OnDestroy();
    // The manager may already be gone when the whole scene is torn down.
    if (DailyLetterPickupManager* m = DailyLetterPickupManager::Existing()) m->RemovePickup(*this);
}

void DailyLetterPickup::SetLetter(char16_t c) {
    letter = c;
    // 'C' gives index 2 and so needs at least three meshes. The value 0 fails the first test and
    // leaves the mesh as it is.
    if (c >= u'A' && static_cast<size_t>(c - u'A') < Letters.size() && LetterMesh)
        LetterMesh->mesh = Letters[static_cast<size_t>(c - u'A')];
    // An inactive pickup only stores the letter; OnActivate() sets its visibility from it when the
    // piece is laid.
    if (gameObject()->activeInHierarchy()) SetVisible(c != 0);
}

void DailyLetterPickup::OnActivate() {
    PowerupPickup::OnActivate();
    // The base has just shown every renderer, so this hides them again when there is no letter to
    // show.
    SetVisible(letter != 0);
}

void DailyLetterPickup::Apply(IPickupParticles& particles) {
    SetVisible(false);
    stats().AddScoreForPickup(PropType::letters);
    // Passes the letter this pickup showed; the member keeps that value until the delayed update
    // below replaces it.
    ProfileOf(contracts_).PickedupLetter(letter);
    particles.PickedupPowerUp();
    stats().SetLetterPickups(stats().letterPickups + 1);
    DailyLetterPickupManager::Instance().UpdateLetterAfter(2.0f);
}

namespace {
// Initialising this constant runs the lambda once at startup, and the bool exists only to give it
// something to initialise. UnbuiltPowerupPickup is not declared because it leaves Type() pure and
// cannot be created.
const bool kPickupsRegistered = [] {
    engine::ComponentRegistry::Declare<PickupWiring>("PickupWiring");
    engine::ComponentRegistry::Declare<CoinMagnetPickup>("CoinMagnetPickup");
    engine::ComponentRegistry::Declare<DoubleScoreMultiplierPickup>("DoubleScoreMultiplierPickup");
    engine::ComponentRegistry::Declare<ChestPickup>("ChestPickup");
    engine::ComponentRegistry::Declare<GemPickup>("GemPickup");
    engine::ComponentRegistry::Declare<FlypackPickup>("FlypackPickup");
    engine::ComponentRegistry::Declare<ShieldPickup>("ShieldPickup");
    engine::ComponentRegistry::Declare<SpringJumpPickup>("SpringJumpPickup");
    engine::ComponentRegistry::Declare<SuperShoesPickup>("SuperShoesPickup");
    engine::ComponentRegistry::Declare<TramcarPickup>("TramcarPickup");
    engine::ComponentRegistry::Declare<DailyLetterPickup>("DailyLetterPickup")
        .Field("LetterMesh", &DailyLetterPickup::LetterMesh);
    return true;
}();
} // namespace

} // namespace game
