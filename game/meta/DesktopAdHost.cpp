/*
 * Plays the ad SDK's part on the desktop with one overlay shared by interstitials, rewarded videos
 * and the exit prompt, and a separate banner strip. The game's requests come in through
 * CallMethod, which may open the overlay; Update counts the ad down, and either its end or the
 * close button leads to Finish. Results go back as messages through the SDK listener. showing_ is
 * the shared state that lets just one overlay use run at a time.
 */
#include "game/meta/DesktopAdHost.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/UIScreenController.h"

#include <cmath>

namespace game {
namespace {
// Above every screen and popup of the screen controller.
constexpr int kOverlayDepth = 10000;

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    return engine::Scene::Current().CreateGameObject(name, &parent->transform());
}

engine::UILabel* AddLabel(engine::GameObject* parent, const char* name, const char* key, float textSize,
                          engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
    auto* l = Child(parent, name)->AddComponent<engine::UILabel>();
    l->key = key;
    l->textSize = textSize;
    l->SetAnchor(anchor);
    l->position = position;
    l->size = size;
    return l;
}

// The position is an offset from the screen's centre. Buttons are 64 high, so the two at -220 and
// -140 leave a gap of 16 between them.
engine::UIButton* AddButton(engine::GameObject* parent, const char* name, const char* key, const char* colour,
                            engine::Vector2 position) {
    auto* b = Child(parent, name)->AddComponent<engine::UIButton>();
    b->key = key;
    b->textSize = 24.0f;
    b->color = engine::UIStyle::PaletteColor(colour);
    b->SetAnchor({0.5f, 0.5f});
    b->position = position;
    b->size = {200.0f, 64.0f};
    return b;
}
} // namespace

DesktopAdHost* DesktopAdHost::Install(AdsMode mode) {
    KrellSdk& sdk = KrellSdk::Instance();
    // Set before the early return, so the mode without a host still counts as having a network.
    sdk.networkReachable = mode != AdsMode::offline;
    if (mode == AdsMode::none) {
        // Clears the pointer, so a host installed earlier no longer receives calls.
        sdk.JO = nullptr;
        return nullptr;
    }
    auto* host = engine::Scene::Current().CreateGameObject("DesktopAdHost")->AddComponent<DesktopAdHost>();
    host->mode = mode;
    sdk.JO = host;
    return host;
}

void DesktopAdHost::Awake() {
    // Builds the whole tree once, hidden; showing an ad later switches parts on and off and
    // changes their texts.
    overlay_ = Build();
}

void DesktopAdHost::OnDestroy() {
    KrellSdk& sdk = KrellSdk::Instance();
    // A newer host may have been installed since; its pointer must survive the end of this one.
    if (sdk.JO == this) sdk.JO = nullptr;
    // The reserved strip is canvas state that outlives this object, so it is given back here even
    // if the banner was still on.
    engine::UICanvas::SetReservedBottom(0.0f);
}

engine::GameObject* DesktopAdHost::Build() {
    engine::GameObject* root = Child(gameObject(), "AdOverlay");
    auto* backdrop = root->AddComponent<engine::UIPanel>();
    backdrop->Stretch(0.0f);
    backdrop->radius = 0.0f;
    backdrop->color = engine::Color{0.02f, 0.03f, 0.05f, 0.97f};
    backdrop->raycastTarget = true; // nothing under a full-screen ad takes a touch
    backdrop->useSafeArea = false;
    backdrop->depth = kOverlayDepth;
    title_ = AddLabel(root, "Title", "ADS_INTERSTITIAL", 40.0f, {0.5f, 0.62f}, {0.0f, 0.0f}, {460.0f, 60.0f});
    AddLabel(root, "Note", "ADS_PLACEHOLDER", 22.0f, {0.5f, 0.55f}, {0.0f, 0.0f}, {460.0f, 40.0f})->color =
        engine::UIStyle::PaletteColor("textDim");
    countdown_ = AddLabel(root, "Countdown", "", 72.0f, {0.5f, 0.45f}, {0.0f, 0.0f}, {300.0f, 90.0f});
    countdown_->color = engine::UIStyle::PaletteColor("accent");
    closeBtn_ = AddButton(root, "AdCloseBtn", "ADS_CLOSE", "secondary", {0.0f, -220.0f});
    closeBtn_->onClick.Add([this] { Close(); });
    exitBtn_ = AddButton(root, "AdExitBtn", "ADS_EXIT", "danger", {0.0f, -140.0f});
    exitBtn_->onClick.Add([] { engine::Application::RequestQuit(); });
    // Hidden until Open; the texts set above are replaced there for each use.
    root->SetActive(false);

    banner_ = Child(gameObject(), "AdBanner");
    auto* strip = banner_->AddComponent<engine::UIPanel>();
    // The anchors span the full width at the bottom edge, so the width of 0 in size adds nothing
    // to it, and the pivot makes the strip grow upwards from that edge.
    strip->anchorMin = {0.0f, 0.0f};
    strip->anchorMax = {1.0f, 0.0f};
    strip->pivot = {0.5f, 0.0f};
    strip->size = {0.0f, kBannerHeight};
    strip->radius = 0.0f;
    strip->color = engine::Color{0.93f, 0.93f, 0.90f, 1.0f};
    strip->raycastTarget = true; // a tap on the banner is the banner's
    strip->useSafeArea = false;
    // One below the overlay, so that a full-screen ad covers the banner too.
    strip->depth = kOverlayDepth - 1;
    auto* text = Child(banner_, "Text")->AddComponent<engine::UILabel>();
    text->key = "ADS_BANNER";
    text->textSize = 20.0f;
    text->shadow = false;
    text->color = engine::Color{0.2f, 0.2f, 0.2f, 1.0f};
    text->Stretch(4.0f);
    banner_->SetActive(false);
    return root;
}

bool DesktopAdHost::CallMethod(const std::string& name) {
    // Recorded before any decision, so refused and unknown calls are in the list as well.
    calls_.push_back(name);
    if (name == "ShowInterAD") {
        // False tells the caller that nothing was opened, either for lack of inventory or because
        // the overlay is in use.
        if (!HasInventory() || showing_ != Showing::nothing) return false;
        Open(Showing::interstitial, interstitialSeconds);
        return true;
    }
    if (name == "ShowRewardAD") {
        if (!HasInventory() || showing_ != Showing::nothing) return false;
        // Opened before the message goes out, so a listener that asks already finds the rewarded
        // ad on show.
        Open(Showing::rewarded, rewardedSeconds);
        Send("RewardAdOpen");
        return true;
    }
    if (name == "LoadRewardAd") {
        // Loading takes a frame, as an SDK answers later than it is asked.
        if (HasInventory() && preloaded_) loadPending_ = true;
        // False even when a load was accepted: the answer is the "RewardAdLoaded" message from the
        // next Update. Several requests before it share one message. Before the first Update
        // nothing is queued, because the preload there sends the same message.
        return false;
    }
    if (name == "ShowBanner") {
        // Without inventory this also takes down a banner already on show and frees its space.
        SetBanner(HasInventory());
        return HasInventory();
    }
    if (name == "HideBanner") {
        SetBanner(false);
        return true;
    }
    if (name == "OnExit") {
        if (UIScreenController::Instance() || showing_ != Showing::nothing) return false;
        // The prompt has no time limit; Update leaves it open until a button is pressed.
        Open(Showing::exitPrompt, 0.0f);
        return true;
    }
    // "stopSplash": the desktop shows no splash of its own.
    return false;
}

bool DesktopAdHost::OpenUrl(const std::string& address) {
    calls_.push_back("OpenUrl");
    engine::Log::Info("store page (not opened on the desktop): ", address);
    return true;
}

void DesktopAdHost::Send(const char* message) {
    KrellSdkListener::Instance().AdCallBack(message);
}

// Prepares the shared overlay for one use. Callers must have checked that showing_ is nothing,
// since an ad on show would be replaced without its closing message.
void DesktopAdHost::Open(Showing what, float seconds) {
    showing_ = what;
    left_ = seconds;
    title_->SetKey(what == Showing::rewarded     ? "ADS_REWARDED"
                   : what == Showing::exitPrompt ? "ADS_EXIT_TITLE"
                                                 : "ADS_INTERSTITIAL");
    closeBtn_->key = what == Showing::exitPrompt ? "ADS_STAY" : "ADS_CLOSE";
    exitBtn_->gameObject()->SetActive(what == Showing::exitPrompt);
    countdown_->gameObject()->SetActive(what != Showing::exitPrompt);
    // Rounded up, so the full number shows from the start: 3.0 seconds reads "3".
    countdown_->SetText(std::to_string(static_cast<int>(std::ceil(seconds))));
    overlay_->SetActive(true);
}

void DesktopAdHost::Close() {
    switch (showing_) {
    case Showing::nothing:
        return;
    case Showing::interstitial:
        Finish("AdClosed");
        return;
    case Showing::rewarded:
        Finish("RewardAdClosed"); // before its end: no reward
        return;
    case Showing::exitPrompt:
        // The player chose to stay; no ad was involved, so no message is sent.
        Finish(nullptr);
        return;
    }
}

void DesktopAdHost::Finish(const char* message) {
    // State and overlay are reset before the message, because the listener may ask for the next ad
    // at once. With the message first, that request would be refused.
    showing_ = Showing::nothing;
    left_ = 0.0f;
    overlay_->SetActive(false);
    if (message) Send(message);
}

void DesktopAdHost::SetBanner(bool on) {
    banner_->SetActive(on);
    // The reserve follows the strip's visibility, so the screens get the space back when it is
    // hidden.
    engine::UICanvas::SetReservedBottom(on ? kBannerHeight : 0.0f);
}

void DesktopAdHost::Update() {
    // An SDK loads its first ads when it starts, so the first offer already has a video.
    if (HasInventory() && !preloaded_) {
        preloaded_ = true;
        Send("AdLoaded");
        Send("RewardAdLoaded");
    }
    if (loadPending_) {
        // Cleared before sending, so that a listener asking for another load during the message is
        // served in the next frame.
        loadPending_ = false;
        Send("RewardAdLoaded");
    }
    // The prompt must stop here: its left_ is 0, so the code below would close it at once and
    // report an ad.
    if (showing_ == Showing::nothing || showing_ == Showing::exitPrompt) return;
    left_ -= engine::Time::unscaledDeltaTime();
    // 2.3 seconds left reads "3", and an overshoot below zero reads "0".
    countdown_->SetText(std::to_string(static_cast<int>(std::ceil(std::max(left_, 0.0f)))));
    if (left_ > 0.0f) return;
    // The message is chosen before Finish resets showing_.
    Finish(showing_ == Showing::rewarded ? "RewardAdShowFinished" : "AdClosed");
}

namespace {
// The initializer runs during static initialization and makes the component and its two durations
// known to the registry by name.
const bool kDesktopAdHostRegistered = [] {
    engine::ComponentRegistry::Declare<DesktopAdHost>("DesktopAdHost")
        .Field("interstitialSeconds", &DesktopAdHost::interstitialSeconds)
        .Field("rewardedSeconds", &DesktopAdHost::rewardedSeconds);
    return true;
}();
} // namespace

} // namespace game
