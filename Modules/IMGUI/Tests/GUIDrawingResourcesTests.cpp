// The GUI's drawing resources: the four materials made once under their shaders' names with
// "_ManualTex2SRGB" by colour space, the clip texture every getter makes first (a border of 0 around
// texels of 255, so the clip-texture matrix's 1/16 to 15/16 covers exactly the inside) as the global
// "_GUIClipTexture", and the default skin, whose absence the script binding reports.
#include "Modules/IMGUI/GUIDrawingResources.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIDrawingResourcesTests
{
using Getter = Material* (*)();

// One row per material. The tests loop over these rows instead of naming each getter, so a further
// material is covered by adding a row to the table below.
struct MaterialCase
{
    const char* shaderName;
    Getter getter;
    // False marks a material for which the colour-space test expects to read 0 in every space,
    // linear included.
    bool hasManualTex2SRGB;
};

const MaterialCase kMaterials[] = {
    {kGUIBlitShaderName, &GUIBlitMaterial, true},
    {kGUITextureClipShaderName, &GUITextureClipMaterial, true},
    {kGUITextClipShaderName, &GUITextClipMaterial, false},
    {kGUIRoundedRectShaderName, &GUIRoundedRectMaterial, true},
};

class GUIDrawingResourcesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Asked before the create call, because afterwards a context exists either way and the
        // fixture could not tell whether it has to destroy it in TearDown.
        m_OwnContext = GetShaderPassContext() == nullptr;
        CreateShaderPassContext();
        ClearGUIDrawingResources();
    }
    void TearDown() override
    {
        // Goes first, while the shader pass context that holds the global clip texture still
        // exists.
        DestroyMade();
        SetBuiltinGUISkinLookup(nullptr);
        if (m_OwnContext)
            DestroyShaderPassContext();
    }

    // Destroys whatever the getters made and forgets it, so each case starts from nothing.
    void DestroyMade()
    {
        // The cache is dropped before the objects, so it is not left pointing at destroyed ones.
        // Keeping IDs instead of pointers makes the loop tolerant: an object already destroyed, or
        // remembered twice, is no longer found by its ID and is skipped.
        ClearGUIDrawingResources();
        for (int32_t id : m_Made)
            if (Object* object = FindLiveObject(id))
                DestroySingleObject(object);
        m_Made.clear();
    }
    void Remember(const Object* object)
    {
        // Null is accepted so that a test can call this ahead of its ASSERT_NE checks. An
        // assertion that leaves the test early then still has its objects cleaned up by TearDown.
        if (object != nullptr)
            m_Made.push_back(object->GetInstanceID());
    }

    bool m_OwnContext = false;
    std::vector<int32_t> m_Made;
};

TEST_F(GUIDrawingResourcesTest, TheFirstGetterMakesTheClipTextureAndLaterCallsReturnTheSameObjects)
{
    const int32_t globalName = FastPropertyName::ToID(kGUIClipTextureProperty);
    for (const MaterialCase& c : kMaterials)
    {
        SCOPED_TRACE(c.shaderName);
        // Emptying the cache for each row makes every getter in turn the first one called, not
        // just the one in the first row.
        DestroyMade();
        Material* material = c.getter();
        Texture2D* clip = GUIClipTexture();
        Remember(material);
        Remember(clip);
        ASSERT_NE(material, nullptr);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(std::string(material->GetName()), c.shaderName);
        EXPECT_EQ(material->GetHideFlags(), 61u);
        EXPECT_EQ(c.getter(), material);
        EXPECT_EQ(GUIClipTexture(), clip) << "one clip texture for every material";

        EXPECT_EQ(std::string(clip->GetName()), kGUIClipTextureName);
        EXPECT_EQ(clip->GetHideFlags(), 125u);
        EXPECT_EQ(clip->GetDataWidth(), kGUIClipTextureSize);
        EXPECT_EQ(clip->GetDataHeight(), kGUIClipTextureSize);
        EXPECT_EQ(clip->GetTextureFormat(), kTexFormatAlpha8);
        EXPECT_FALSE(clip->HasMipMap());
        EXPECT_EQ(clip->GetFilterMode(), kTexFilterNearest);
        EXPECT_EQ(clip->GetWrapModeU(), kTexWrapClamp);
        EXPECT_EQ(clip->GetWrapModeV(), kTexWrapClamp);
        const uint8_t* texels = clip->GetTextureDataForWrite()->GetImageData(0, 0);
        // Mismatches are counted and checked once, so a bad texture gives one failure with a total
        // instead of one per texel.
        int32_t wrong = 0;
        for (int32_t y = 0; y < kGUIClipTextureSize; ++y)
            for (int32_t x = 0; x < kGUIClipTextureSize; ++x)
            {
                // With a size of 16, x or y equal to 0 or 15 is border and expects 0, while 1 to
                // 14 in both directions expects 255.
                const bool inside = x > 0 && x < kGUIClipTextureSize - 1 && y > 0 && y < kGUIClipTextureSize - 1;
                if (texels[y * kGUIClipTextureSize + x] != (inside ? 255 : 0))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        const ShaderTextureProperty* global = GetShaderPassContext()->properties.GetTextureProperty(globalName);
        ASSERT_NE(global, nullptr);
        EXPECT_EQ(global->textureID, clip->GetTextureID().m_ID);
    }
    // The loop above destroyed the materials of the earlier rows, and a freed address may be
    // reused. All four are therefore fetched again and kept alive together before their six pairs
    // are compared.
    std::vector<Material*> all;
    for (const MaterialCase& c : kMaterials)
        all.push_back(c.getter());
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all[i], all[j]);
    // The last row's material is already recorded from the loop, and the second entry does no harm
    // in DestroyMade.
    for (Material* material : all)
        Remember(material);
}

TEST_F(GUIDrawingResourcesTest, AnObjectDestroyedBehindTheCacheIsMadeAgain)
{
    Material* first = GUITextureClipMaterial();
    Texture2D* clip = GUIClipTexture();
    // The IDs are read before destruction, since the pointers cannot be used afterwards. They are
    // also the better comparison, because a new object may land at the old address.
    const int32_t firstID = first->GetInstanceID(), clipID = clip->GetInstanceID();
    // Destroyed directly, without ClearGUIDrawingResources, so the getters themselves have to
    // notice that what they cached is gone.
    DestroySingleObject(first);
    DestroySingleObject(clip);
    Material* again = GUITextureClipMaterial();
    Remember(again);
    Remember(GUIClipTexture());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), firstID);
    ASSERT_NE(GUIClipTexture(), nullptr);
    EXPECT_NE(GUIClipTexture()->GetInstanceID(), clipID);
}

TEST_F(GUIDrawingResourcesTest, ManualTex2SRGBIsOneInALinearColourSpaceOnly)
{
    const int32_t property = FastPropertyName::ToID(kGUIManualTex2SRGBProperty);
    struct Space
    {
        int32_t space;
        float expected;
    };
    // -1: no player settings.
    const Space spaces[] = {{1, 1.0f}, {0, 0.0f}, {-1, 0.0f}};
    for (const Space& s : spaces)
    {
        // Set before the getters run, so the materials are made with this colour space active.
        ScopedActiveColorSpace space(s.space);
        for (const MaterialCase& c : kMaterials)
        {
            SCOPED_TRACE(testing::Message() << c.shaderName << " in colour space " << s.space);
            Material* material = c.getter();
            Remember(material);
            ASSERT_NE(material, nullptr);
            // In space 1 the blit material must read 1 and the text clip material 0; in spaces 0
            // and -1 both read 0.
            EXPECT_EQ(material->GetFloat(property), c.hasManualTex2SRGB ? s.expected : 0.0f);
        }
        // Without this the next space would be handed the materials made under this one.
        DestroyMade();
    }
}

namespace
{
// The lookup is a plain function pointer and cannot carry state, so the fake reports its calls and
// takes its answer through these variables.
int32_t s_LookupCalls = 0;
int32_t s_SkinID = 0;
std::string s_AskedName;
Object* FakeSkinLookup(const char* name)
{
    ++s_LookupCalls;
    s_AskedName = name;
    return FindLiveObject(s_SkinID);
}
} // namespace

TEST_F(GUIDrawingResourcesTest, AMissingSkinIsLoggedByTheBindingAndAFoundOneIsKept)
{
    {
        // The inner scope ends this capture before the second half starts its own, which must stay
        // empty.
        LogCapture log;
        EXPECT_EQ(LoadBuiltinGUISkin(), nullptr) << "no default resources";
        // Checked before the binding is called, which shows that the loader itself stays silent
        // and the message comes from the binding.
        EXPECT_TRUE(log.GetEntries().empty()) << log.GetConsoleText().c_str();
        EXPECT_EQ(GUIUtilityBindings::Internal_GetDefaultSkin(0), nullptr);
        EXPECT_TRUE(log.HasEntryContaining("Failed to find default skin in editor resources!"));
    }
    // Any object stands for the skin here: the lookup decides the class.
    Texture2D* skin = Object::Produce<Texture2D>();
    skin->Reset();
    Remember(skin);
    s_SkinID = skin->GetInstanceID();
    // Zeroed so that the count covers just the two loads below.
    s_LookupCalls = 0;
    SetBuiltinGUISkinLookup(&FakeSkinLookup);
    LogCapture log;
    // Succeeds although the same call returned null earlier, so a failed load must not be
    // remembered as the answer.
    EXPECT_EQ(LoadBuiltinGUISkin(), skin);
    EXPECT_EQ(LoadBuiltinGUISkin(), skin);
    EXPECT_EQ(s_LookupCalls, 1) << "the found skin is cached";
    EXPECT_EQ(s_AskedName, kBuiltinGUISkinResource);
    EXPECT_TRUE(log.GetEntries().empty()) << log.GetConsoleText().c_str();
}

// Uses no fixture, as neither binding is given a shader pass context or drawing resources here.
TEST(GUIBindingsTest, TheTrivialBindingsAnswerWithoutAnEditor)
{
    EXPECT_TRUE(GUIBindings::get_usePageScrollbars());
    LogCapture log;
    GUIBindings::InternalRepaintEditorWindow();
    EXPECT_TRUE(log.GetEntries().empty());
}
} // namespace GUIDrawingResourcesTests
