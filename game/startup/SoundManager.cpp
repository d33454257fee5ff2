#include "game/startup/SoundManager.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/common/AudioClipInfoField.h"
#include "game/startup/GameOptions.h"
#include "game/startup/Settings.h"

#include <algorithm>

// Sections: pooled sources · the manager · scene data

namespace game {
namespace {
engine::Handle<SoundManager> g_soundManager;
} // namespace

// ---- Pooled sources ----

void SoundInfo::PlayFrom(engine::AudioRolloffMode rolloff, float volume, float pitch,
                         const engine::Vector3& position) {
    if (playing_) StopCoroutine(playing_);
    available = false;
    transform().SetPosition(position);
    audioSource->rolloffMode = rolloff;
    audioSource->spatialBlend = 0.0f;
    baseVolume = volume;
    audioSource->volume = volume * GameOptions::effectsVolume();
    audioSource->pitch = pitch;
    audioSource->Play();
    // The source advances by real time times its pitch, so that is how long it sounds; waiting
    // the bare clip length would cut the faded tail of a low-pitched play with a click.
    const float length = audioSource->clip ? audioSource->clip->length() : 0.0f;
    playing_ = StartCoroutine(PlaySequence(length / std::max(pitch, 0.05f) + 0.1f));
}

engine::Sequence SoundInfo::PlaySequence(float seconds) {
    co_await engine::WaitRealSeconds(seconds);
    audioSource->Stop();
    playing_ = 0;
    if (destroyAfterPlay) {
        if (_manager) _manager->removeSound(this);
        engine::Scene::Current().Destroy(gameObject());
    }
    available = true;
}

// ---- The manager ----

SoundManager* SoundManager::Instance() {
    if (SoundManager* m = g_soundManager.Get()) return m;
    SoundManager* m = engine::Scene::Current().FindObjectOfType<SoundManager>(true);
    if (m) g_soundManager = engine::Handle<SoundManager>(m);
    return m;
}

SoundInfo* SoundManager::NewSoundInfo() {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("empty", &transform());
    auto* source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto* info = go->AddComponent<SoundInfo>();
    info->_manager = this;
    info->audioSource = source;
    return info;
}

void SoundManager::Awake() {
    if (SoundManager* other = g_soundManager.Get(); other && other != this) {
        // One manager for the process: a later scene's copy goes away.
        engine::Scene::Current().Destroy(gameObject());
        return;
    }
    g_soundManager = engine::Handle<SoundManager>(this);
    primary_ = true;
    _soundList.clear();
    for (int i = 0; i < initialCapacity; ++i)
        _soundList.push_back(NewSoundInfo());
    flyback = gameObject()->GetComponentInChildren<FlybackLoop>(true);
    magnet = gameObject()->GetComponentInChildren<MagnetLoop>(true);
    revive = gameObject()->GetComponentInChildren<ReviveLoop>(true);
    unlock = gameObject()->GetComponentInChildren<UnlockSound>(true);
    chestOpen = gameObject()->GetComponentInChildren<ChestOpenSound>(true);
    chestShow = gameObject()->GetComponentInChildren<ChestShowSound>(true);
    start = gameObject()->GetComponentInChildren<StartSound>(true);
    ingame = gameObject()->GetComponentInChildren<IngameLoop>(true);
    for (SoundLoop* loop : std::initializer_list<SoundLoop*>{flyback, magnet, revive, unlock, chestOpen,
                                                             chestShow, start, ingame, shield, tramcar})
        if (loop) loop->manager = this;
    currentSound = nullptr;
}

void SoundManager::Start() {
    // The music started when its object woke, which is after the manager did.
    if (ingame && ingame->backgroundMusic && ingame->backgroundMusic->isPlaying())
        NotePlayed(ingame->backgroundMusic->clip->name());
}

void SoundManager::OnDestroy() {
    if (primary_ && g_soundManager.Get() == this) g_soundManager = {};
}

void SoundManager::LateUpdate() {
    if (engine::AudioListener* l = engine::AudioSystem::Instance().listener())
        transform().SetPosition(l->transform().position());
    // The volume options may have changed in the settings: the music follows at once, and so do
    // the loops already sounding (a magnet's hum would otherwise keep its old level to the end).
    if (ingame) ingame->UpdateBackgroundMusic();
    const float effects = GameOptions::effectsVolume();
    if (effects != appliedEffectsVolume_) {
        appliedEffectsVolume_ = effects;
        for (SoundLoop* l : std::initializer_list<SoundLoop*>{flyback, magnet, revive, unlock, chestOpen,
                                                              chestShow, start, shield, tramcar})
            if (l && l->source) l->source->volume = l->volume * effects;
        // And the effects still sounding (a train's rumble lasts seconds).
        for (SoundInfo* s : _soundList)
            if (!s->available) s->audioSource->volume = s->baseVolume * effects;
    }
}

SoundLoop* SoundManager::LoopOf(LoopType loop) const {
    switch (loop) {
    case LoopType::flypack:
        return flyback;
    case LoopType::magnet:
        return magnet;
    case LoopType::revive:
        return revive;
    case LoopType::unlock:
        return unlock;
    case LoopType::start:
        return start;
    case LoopType::shield:
        return shield;
    case LoopType::chestopen:
        return chestOpen;
    case LoopType::chestshow:
        return chestShow;
    case LoopType::ingame:
        return ingame;
    case LoopType::tramcar:
        return tramcar;
    case LoopType::none:
        break;
    }
    return nullptr;
}

void SoundManager::SetLoopState(LoopType loop) {
    if (loop == LoopType::none) return;
    // A loop the scene did not provide leaves nothing selected, so the next start or stop does
    // nothing rather than acting on the previous loop.
    currentSound = LoopOf(loop);
}

void SoundManager::BackgroundSoundChange(bool stop) {
    if (!currentSound) return;
    if (stop)
        currentSound->Stop();
    else
        currentSound->Play();
}

SoundInfo* SoundManager::PlayAudioClip(const AudioClipInfo& info) {
    if (!info.Clip) return nullptr;
    return PlayAudioClip(info.Clip, info.Rollof, info.minVolume, info.maxVolume, info.minPitch, info.maxPitch,
                         transform().position());
}

SoundInfo* SoundManager::PlayAudioClip(const std::shared_ptr<engine::AudioClip>& clip,
                                       engine::AudioRolloffMode rolloff, float minVolume, float maxVolume,
                                       float minPitch, float maxPitch, const engine::Vector3& position) {
    if (!clip || _soundList.empty()) return nullptr;
    SoundInfo* chosen = nullptr;
    SoundInfo* candidate = nullptr;
    for (SoundInfo* s : _soundList) {
        if (!s->available) continue;
        if (s->_name == clip->name()) {
            chosen = s;
            break;
        }
        // The first never-used source, else the last free one.
        if (!candidate || candidate->_name != "empty") candidate = s;
    }
    if (!chosen) chosen = candidate;
    // Everything busy: the first source is cut off.
    if (!chosen) chosen = _soundList.front();
    if (chosen->audioSource->clip != clip) {
        chosen->audioSource->clip = clip;
        chosen->_name = clip->name();
        chosen->gameObject()->name = clip->name();
    }
    const float volume = random_.Range(minVolume, maxVolume);
    const float pitch = random_.Range(minPitch, maxPitch);
    chosen->PlayFrom(rolloff, volume, pitch, position);
    NotePlayed(clip->name());
    return chosen;
}

void SoundManager::removeSound(SoundInfo* info) {
    std::erase(_soundList, info);
}

void SoundManager::PlayDieSound(bool female) {
    PlayAudioClip(DieSound[female ? 0 : 1]);
}

void SoundManager::ApplySoundOption() {
    Settings::ApplySoundOption();
}

void SoundManager::NotePlayed(const std::string& clip) {
    for (auto& [name, count] : played_)
        if (name == clip) {
            ++count;
            return;
        }
    played_.emplace_back(clip, 1);
}

// ---- Scene data ----

namespace {
const bool kSoundManagerDeclared =
    engine::ComponentRegistry::Declare<SoundManager>("SoundManager")
        .Field("initialCapacity", &SoundManager::initialCapacity)
        .Field("shield", &SoundManager::shield)
        .Field("tramcar", &SoundManager::tramcar)
        .Setter<std::vector<AudioClipInfo>>("DieSound",
                                            [](SoundManager& m, const std::vector<AudioClipInfo>& v) {
                                                for (size_t i = 0; i < v.size() && i < m.DieSound.size(); ++i)
                                                    m.DieSound[i] = v[i];
                                            });
} // namespace

} // namespace game
