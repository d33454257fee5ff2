// The runner's procedural body and its clips: named parts of a sane size, every clip loading
// cleanly onto existing parts, and offscreen contact sheets of the clips (written as PNG under
// the test temp dir, "railwild-character/", for a person to look at).

#include "game/content/CharacterModel.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/display/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "game/content/CharacterAnimator.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace engine;
using game::CharacterType;

namespace {

// Lowest and highest world y of the model's vertices.
std::pair<float, float> VerticalExtent(GameObject& root) {
    std::vector<MeshRenderer*> rs;
    root.GetComponentsInChildren<MeshRenderer>(rs);
    float lo = 1e9f, hi = -1e9f;
    for (MeshRenderer* r : rs)
        for (const Vector3& p : r->mesh->positions) {
            const float y = r->transform().TransformPoint(p).y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    return {lo, hi};
}

Bounds ModelBounds(GameObject& root) {
    std::vector<MeshRenderer*> rs;
    root.GetComponentsInChildren<MeshRenderer>(rs);
    Bounds b;
    bool first = true;
    for (MeshRenderer* r : rs) {
        if (first)
            b = r->bounds();
        else
            b.Encapsulate(r->bounds());
        first = false;
    }
    return b;
}

// Poses the model at `time` of `clip` and holds it there.
void Pose(Animation& anim, const std::string& clip, float time) {
    anim.Play(clip);
    AnimationState* s = anim.State(clip);
    s->time = time;
    s->speed = 0.0f;
    anim.Sample();
}

class CharacterModelTest : public testing_support::SceneFixture {};

TEST_F(CharacterModelTest, HasEveryNamedPartWithAMeshAndStandsAboutTenUnitsTallOnTheGround) {
    GameObject* root = Create("Model");
    Animation* anim = game::BuildCharacterModel(*root, CharacterType::zeno);
    ASSERT_NE(anim, nullptr);
    for (const std::string& path : game::CharacterParts::All()) {
        Transform* t = root->transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        auto* r = t->gameObject()->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr) << path;
        EXPECT_TRUE(r->mesh && r->mesh->Validate() && r->mesh->triangleCount() > 0) << path;
    }
    const Bounds b = ModelBounds(*root);
    EXPECT_NEAR(b.min().y, 0.0f, 0.05f) << "the soles touch the ground";
    EXPECT_GT(b.max().y, 9.5f);
    EXPECT_LT(b.max().y, 10.5f);
    // Inside the mover's capsule across, a little wider at the shoulders is fine.
    EXPECT_LT(b.size().x, 6.0f);
    EXPECT_LT(b.size().z, 6.0f);
    EXPECT_NEAR(b.center.x, 0.0f, 0.01f) << "left and right are symmetric";
}

TEST_F(CharacterModelTest, EachCharacterWearsItsOwnColoursAndARebuildKeepsTheParts) {
    std::set<std::tuple<float, float, float, float, float, float>> seen;
    for (int i = 0; i <= static_cast<int>(CharacterType::alvera); ++i) {
        const auto type = static_cast<CharacterType>(i);
        if (type == CharacterType::none) continue;
        const game::CharacterPalette& p = game::PaletteFor(type);
        EXPECT_TRUE(seen.insert({p.shirt.x, p.shirt.y, p.shirt.z, p.cap.x, p.cap.y, p.cap.z}).second)
            << engine::EnumName(type) << " shares its shirt and cap with another character";
    }

    GameObject* root = Create("Model");
    game::BuildCharacterModel(*root, CharacterType::zeno);
    Transform* torso = root->transform().Find(game::CharacterParts::Torso);
    const Color before = torso->gameObject()->GetComponent<MeshRenderer>()->mesh->colors.front();
    game::BuildCharacterModel(*root, CharacterType::kesh);
    EXPECT_EQ(root->transform().Find(game::CharacterParts::Torso), torso) << "parts are reused";
    EXPECT_EQ(root->transform().children().size(), 1u);
    const Color after = torso->gameObject()->GetComponent<MeshRenderer>()->mesh->colors.front();
    EXPECT_NE(before, after);
    std::vector<Animation*> anims;
    root->GetComponents<Animation>(anims);
    EXPECT_EQ(anims.size(), 1u);
}

TEST_F(CharacterModelTest, EveryClipLoadsCleanlyAndAddressesOnlyExistingParts) {
    GameObject* root = Create("Model");
    Animation* anim = game::BuildCharacterModel(*root, CharacterType::zeno);
    for (const std::string& name : game::CharacterClips::All()) {
        auto clip = AnimationClip::Load(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_NE(anim->State(name), nullptr) << name;
        EXPECT_GT(clip->length(), 0.2f) << name;
        for (const AnimationCurveBinding& c : clip->curves())
            EXPECT_NE(root->transform().Find(c.path), nullptr) << name << " drives a missing part " << c.path;
    }
    EXPECT_EQ(anim->State("run")->clip().wrapMode, WrapMode::Loop);
    EXPECT_EQ(anim->State("hangtime")->clip().wrapMode, WrapMode::Loop);
    EXPECT_EQ(anim->State("roll")->clip().wrapMode, WrapMode::Once);
    EXPECT_EQ(anim->State("hitMid")->clip().wrapMode, WrapMode::ClampForever) << "a death holds its pose";
    const float roll = anim->State("roll")->length();
    EXPECT_GE(roll, 0.6f);
    EXPECT_LE(roll, 0.9f);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0)
        << (log.entries().empty() ? "" : log.entries().front().text);
}

TEST_F(CharacterModelTest, ClipsKeepTheFeetNearTheGroundWhereTheyShould) {
    // The lowest point of the body over a clip: a run or a land that sinks the feet into the
    // ground (or floats above it) shows at once; rolls stay low enough for the squeezed capsule.
    GameObject* root = Create("Model");
    Animation* anim = game::BuildCharacterModel(*root, CharacterType::zeno);
    struct Case {
        const char* clip;
        float minLow, maxLow; // range of the lowest point over the clip
    };
    for (const Case& c : {Case{"run", -0.4f, 0.4f}, Case{"land", -0.4f, 0.4f}, Case{"idle", -0.1f, 0.1f},
                          Case{"roll", -0.6f, 0.6f}}) {
        const float len = anim->State(c.clip)->length();
        float lowest = 1e9f;
        for (float t = 0.0f; t <= len; t += len / 24.0f) {
            Pose(*anim, c.clip, t);
            lowest = std::min(lowest, VerticalExtent(*root).first);
        }
        EXPECT_GT(lowest, c.minLow) << c.clip;
        EXPECT_LT(lowest, c.maxLow) << c.clip;
    }
    // Mid-roll the tucked body is a ball low enough to pass under a roll barrier.
    Pose(*anim, "roll", 0.36f);
    EXPECT_LT(VerticalExtent(*root).second, 6.5f);
}

// Every clip name the animator can ask for, with its default lists.
std::vector<std::string> AnimatorClipNames() {
    const game::CharacterAnimationSet set;
    std::vector<std::string> names;
    for (const auto* list : {&set.run,
                             &set.jump,
                             &set.hangtime,
                             &set.land,
                             &set.roll,
                             &set.dodgeLeft,
                             &set.dodgeRight,
                             &set.stumbleMix,
                             &set.stumbleSideLeft,
                             &set.stumbleSideRight,
                             &set.stumbleCornerLeft,
                             &set.stumbleCornerRight,
                             &set.hitUpper,
                             &set.hitMid,
                             &set.stumble,
                             &set.stumbleDeath,
                             &set.fall,
                             &set.hitMoving,
                             &set.idle,
                             &set.introRun,
                             &set.hover,
                             &set.hoverRun})
        names.insert(names.end(), list->begin(), list->end());
    for (const auto& [jump, hang] : set.hoverJump) {
        names.push_back(jump);
        names.push_back(hang);
    }
    for (const std::string& g : set.grind)
        names.push_back(g + "_land"); // only the landing is ever played
    return names;
}

TEST_F(CharacterModelTest, EveryClipTheAnimatorNamesIsOnEveryCharacterAndKeysEveryPart) {
    const std::vector<std::string> names = AnimatorClipNames();
    for (int i = 0; i <= static_cast<int>(CharacterType::alvera); ++i) {
        const auto type = static_cast<CharacterType>(i);
        GameObject* root = Create("Model");
        Animation* anim = game::BuildCharacterModel(*root, type);
        for (const std::string& name : names) {
            const AnimationState* s = anim->State(name);
            ASSERT_NE(s, nullptr) << engine::EnumName(type) << " lacks " << name;
            // Keys on every part: a cross-fade from any clip blends the whole pose.
            std::set<std::string> keyed;
            for (const AnimationCurveBinding& c : s->clip().curves())
                if (c.property == AnimProperty::localEulerAngles) keyed.insert(c.path);
            for (const std::string& part : game::CharacterParts::All())
                EXPECT_TRUE(keyed.count(part)) << name << " leaves " << part << " unkeyed";
        }
        scene().Destroy(root);
        Step(1);
    }
}

// World positions of the extremities that read from afar: head, hands, feet and hips.
std::vector<Vector3> Extremities(GameObject& root) {
    std::vector<Vector3> out;
    for (const char* path :
         {game::CharacterParts::Head, game::CharacterParts::LowerArmL, game::CharacterParts::LowerArmR,
          game::CharacterParts::FootL, game::CharacterParts::FootR, game::CharacterParts::Hips}) {
        const Transform* t = root.transform().Find(path);
        // The far end of the part (hands below the forearm's pivot, the head's top).
        out.push_back(t->TransformPoint(std::string_view(path) == game::CharacterParts::Head
                                            ? Vector3(0, 1.5f, 0)
                                            : Vector3(0, -1.5f, 0)));
    }
    return out;
}

TEST_F(CharacterModelTest, VariantsPickedAtRandomDifferVisibly) {
    // Where one action picks among clips, a player must see a different move: somewhere in the
    // clip a hand, foot or the head is well apart between the two variants.
    const game::CharacterAnimationSet set;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto* list : {&set.roll, &set.stumble, &set.hover, &set.idle})
        for (size_t i = 1; i < list->size(); ++i)
            pairs.push_back({list->front(), (*list)[i]});
    for (size_t i = 1; i < set.hoverJump.size(); ++i) {
        pairs.push_back({set.hoverJump.front().first, set.hoverJump[i].first});
        pairs.push_back({set.hoverJump.front().second, set.hoverJump[i].second});
    }
    ASSERT_GE(pairs.size(), 5u) << "rolls, stumbles, flights, idles and ride jumps have variants";
    GameObject* a = Create("A");
    GameObject* b = Create("B");
    Animation* animA = game::BuildCharacterModel(*a, CharacterType::zeno);
    Animation* animB = game::BuildCharacterModel(*b, CharacterType::zeno);
    for (const auto& [first, other] : pairs) {
        float widest = 0.0f;
        for (int k = 1; k < 8; ++k) {
            const float f = static_cast<float>(k) / 8.0f;
            Pose(*animA, first, f * animA->State(first)->length());
            Pose(*animB, other, f * animB->State(other)->length());
            const std::vector<Vector3> pa = Extremities(*a), pb = Extremities(*b);
            for (size_t j = 0; j < pa.size(); ++j)
                widest = std::max(widest, glm::distance(pa[j], pb[j]));
        }
        EXPECT_GT(widest, 2.5f) << first << " and " << other << " look alike";
    }
    // A roll lasts as long as its clip, whichever was picked.
    for (const std::string& roll : set.roll)
        EXPECT_FLOAT_EQ(animA->State(roll)->length(), animA->State(set.roll.front())->length()) << roll;
}

// ---- Contact sheets (offscreen GL) ----

class CharacterSheetTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        DisplayOptions o;
        o.window.width = 1200;
        o.window.height = 400;
        o.window.offscreen = true;
        o.window.vsync = false;
        o.frameCap = 0;
        if (!Display::Open(o)) GTEST_SKIP() << "no GLES 3.0 context can be created here";
        RenderSettings::fog = false;
        dir_ = std::filesystem::path(::testing::TempDir()) / "railwild-character";
        std::filesystem::create_directories(dir_);
        GameObject* sun = Create("Sun");
        sun->transform().SetRotation(Euler(50, -30, 0));
        sun->AddComponent<Light>();
        GameObject* cam = Create("Camera");
        camera_ = cam->AddComponent<Camera>();
        camera_->fieldOfView = 30.0f;
        camera_->backgroundColor = Color(0.55f, 0.7f, 0.85f, 1.0f);
    }
    void TearDown() override {
        Display::Close();
        RenderSettings::Reset();
        Screen::Reset();
    }
    // `count` models in a row, each posed at an even share of the clip.
    std::vector<Animation*> Row(const std::string& clip, int count, bool alongZ) {
        std::vector<Animation*> out;
        for (int i = 0; i < count; ++i) {
            GameObject* m = Create("Model" + std::to_string(i));
            const float offset = (static_cast<float>(i) - (count - 1) * 0.5f) * 12.0f;
            m->transform().SetPosition(alongZ ? Vector3(0, 0, -offset) : Vector3(offset, 0, 0));
            Animation* a = game::BuildCharacterModel(*m, static_cast<CharacterType>(i % 6));
            const float len = a->State(clip)->length();
            Pose(*a, clip, len * static_cast<float>(i) / static_cast<float>(count - 1));
            out.push_back(a);
        }
        return out;
    }
    Image Shoot(const std::string& file) {
        Display::RequestScreenshot((dir_ / file).string());
        Step(1);
        EXPECT_TRUE(Display::screenshotDone());
        return Display::lastScreenshot();
    }
    std::filesystem::path dir_;
    Camera* camera_ = nullptr;
};

int CoveredPixels(const Image& img, const Color& clear) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Color c = img.GetPixel(x, y);
            if (std::fabs(c.x - clear.x) + std::fabs(c.y - clear.y) + std::fabs(c.z - clear.z) > 0.03f) ++n;
        }
    return n;
}

TEST_F(CharacterSheetTest, ClipsRenderFromTheSideAndFromBehindAbove) {
    const char* only = std::getenv("RW_CHARACTER_SHEET"); // one clip, for a quick look
    for (const std::string& clip : game::CharacterClips::All()) {
        if (only && clip != only) continue;
        for (bool side : {true, false}) {
            std::vector<Animation*> row = Row(clip, 8, side);
            if (side) {
                // From the right, looking across the lanes (-x): the clip plays right to left.
                camera_->transform().SetPosition({66, 5, 0});
                camera_->transform().SetRotation(Euler(0, -90, 0));
            } else {
                // Behind and above, as the game camera sees the runner.
                camera_->transform().SetPosition({0, 24, -62});
                camera_->transform().SetRotation(Euler(19, 0, 0));
            }
            const Image img = Shoot(clip + (side ? "-side.png" : "-back.png"));
            EXPECT_GT(CoveredPixels(img, camera_->backgroundColor), 2000) << clip;
            for (Animation* a : row)
                scene().Destroy(a->gameObject());
            Step(1);
        }
    }
}

} // namespace
