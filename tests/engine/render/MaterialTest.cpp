/*
 * Checks how materials hold named, typed properties, what an unknown shader name leads to, and how
 * a renderer's private copy stays apart from the shared material. Global shader values are state
 * outside any one material, so the last test sets one and then clears it through ResetSingletons.
 */
#include "engine/render/Material.h"

#include "engine/core/Singletons.h"
#include "engine/render/Renderer.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using MaterialTest = testing_support::SceneFixture;

TEST_F(MaterialTest, NamedPropertiesKeepTheirKindsAndDefaults) {
    Material sky("Sky", Shaders::Sky);
    // These names exist before anything is set, because the shader chosen in the constructor
    // brings them.
    EXPECT_TRUE(sky.HasProperty("_Color"));
    EXPECT_TRUE(sky.HasProperty("_TintValue"));
    EXPECT_TRUE(sky.HasProperty("_MainTex"));
    EXPECT_EQ(sky.renderQueue, RenderQueue::Background);
    sky.SetColor("_Color", Colors::black);
    sky.SetFloat("_TintValue", 0.25f);
    auto tex = Texture::Solid(Colors::red);
    sky.SetTexture("_MainTex", tex);
    sky.SetTextureOffset("_MainTex", {0, -0.035f});
    EXPECT_EQ(sky.GetColor("_Color"), Colors::black);
    EXPECT_FLOAT_EQ(sky.GetFloat("_TintValue"), 0.25f);
    EXPECT_EQ(sky.mainTexture(), tex);
    // The main-texture shortcuts read the same slot that was set by the name _MainTex.
    EXPECT_FLOAT_EQ(sky.mainTextureOffset().y, -0.035f);
    // Missing names read as neutral values instead of failing.
    EXPECT_FALSE(sky.HasProperty("_Nope"));
    EXPECT_EQ(sky.GetColor("_Nope"), Colors::white);
    EXPECT_FLOAT_EQ(sky.GetFloat("_Nope"), 0.0f);
    EXPECT_EQ(sky.GetTexture("_Nope"), nullptr);
    // A texture slot read as a colour is not a colour.
    EXPECT_EQ(sky.GetColor("_MainTex"), Colors::white);
}

TEST_F(MaterialTest, UnknownShaderFallsBackToLitWithAWarning) {
    Material m("Odd", "Glitter");
    EXPECT_EQ(m.shader(), Shaders::Lit);
    EXPECT_TRUE(log.Has("material 'Odd': unknown shader 'Glitter', drawn as Lit"));
    EXPECT_TRUE(Material("Fade", Shaders::Fade).transparent());
}

TEST_F(MaterialTest, PerRendererCopiesLeaveTheSharedMaterialAlone) {
    auto glow = MakeMaterial("Glow", Shaders::Additive);
    glow->SetColor("_TintColor", Color(1, 0.5f, 0, 1));
    auto* a = Create("A")->AddComponent<MeshRenderer>();
    auto* b = Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(glow);
    b->SetSharedMaterial(glow);
    // The first call to material() gives this renderer its own copy; later calls return that same
    // copy.
    Material* own = a->material();
    ASSERT_NE(own, glow.get());
    EXPECT_EQ(own->name, "Glow") << "copies keep the name so swaps by name still find them";
    own->SetColor("_TintColor", Colors::black);
    EXPECT_EQ(glow->GetColor("_TintColor"), Color(1, 0.5f, 0, 1));
    // The other renderer still points at the shared material itself, not at a copy.
    EXPECT_EQ(b->sharedMaterial(), glow);
    EXPECT_EQ(a->material(), own) << "the copy is made once";
    // Assigning even the same shared material again drops the private copy, which had been turned
    // black.
    a->SetSharedMaterial(glow);
    EXPECT_EQ(a->material()->GetColor("_TintColor"), Color(1, 0.5f, 0, 1))
        << "a newly assigned shared material gets a fresh copy of it";
}

TEST_F(MaterialTest, GlobalPropertiesAreSharedAndResetBetweenTests) {
    Shader::SetGlobalVector("_Distort", Vector4(-0.0005f, -0.0003f, 0, 0));
    EXPECT_FLOAT_EQ(Shader::GetGlobalVector("_Distort").x, -0.0005f);
    EXPECT_TRUE(Shader::HasGlobal("_Distort"));
    ResetSingletons();
    EXPECT_FALSE(Shader::HasGlobal("_Distort"));
    // An unset global vector reads as zero, whereas a missing colour on a material reads as white.
    EXPECT_EQ(Shader::GetGlobalVector("_Distort"), Vector4(0.0f));
}

} // namespace
