// Materials with a shader: the live sheet built from the shader's defaults and the saved
// properties, setters on declared and undeclared properties, the copy-on-write snapshot, shader
// changes, tags, keywords, per-renderer instances and the stored form.
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
SerializedProperty Property(const char* name, SerializedPropertyType type, float x = 0.0f, float y = 0.0f,
                            float z = 0.0f, float w = 0.0f)
{
    SerializedProperty property;
    property.m_Name = name;
    property.m_Type = static_cast<int32_t>(type);
    property.m_DefValue[0] = x;
    property.m_DefValue[1] = y;
    property.m_DefValue[2] = z;
    property.m_DefValue[3] = w;
    return property;
}

class MaterialPropertiesTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
    }

    // A loaded shader the null device runs (two grab passes) declaring "_Color", "_Glossiness" and
    // "_MainTex", in the queue, after `leading` (which moves their places in the sheet).
    Shader& LoadShader(const char* name, const char* queue = "Geometry",
                       const std::vector<SerializedProperty>& leading = {})
    {
        SerializedShader form;
        form.m_Name = name;
        SerializedSubShader sub;
        SerializedPass pass;
        pass.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
        sub.m_Passes.push_back(pass);
        sub.m_Passes.push_back(pass);
        sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag(queue).id;
        sub.m_Tags.tags[ShaderTag("RenderType").id] = ShaderTag("Opaque").id;
        form.m_SubShaders.push_back(sub);
        form.m_PropInfo.m_Props.insert(form.m_PropInfo.m_Props.end(), leading.begin(), leading.end());
        form.m_PropInfo.m_Props.push_back(Property("_Color", SerializedPropertyType::Vector, 1.0f, 0.5f, 0.25f, 1.0f));
        form.m_PropInfo.m_Props.push_back(Property("_Glossiness", SerializedPropertyType::Range, 0.5f));
        form.m_PropInfo.m_Props.push_back(Property("_MainTex", SerializedPropertyType::Texture));
        Shader& shader = MakeLoose<Shader>();
        *shader.GetParsedForm() = form;
        shader.PrepareLoadedData();
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        return shader;
    }

    Material& MakeMaterial(Shader& shader)
    {
        Material* material = Material::CreateMaterial("Tested", &shader);
        Keep(material);
        return *material;
    }

    const int32_t color = FastPropertyName::ToID("_Color");
    const int32_t gloss = FastPropertyName::ToID("_Glossiness");
    const int32_t mainTex = FastPropertyName::ToID("_MainTex");
};

Shader* s_LookedUpErrorShader = nullptr;
Shader* LookUpTestErrorShader(const char* name)
{
    return std::strcmp(name, Shader::kErrorShaderName) == 0 ? s_LookedUpErrorShader : nullptr;
}

// Installs `error` as the error shader the built-in lookup finds; lets go of it on leaving.
class ErrorShaderInstalled
{
public:
    explicit ErrorShaderInstalled(Shader& error)
    {
        s_LookedUpErrorShader = &error;
        Shader::SetShaderResourceLookup(&LookUpTestErrorShader);
    }
    ~ErrorShaderInstalled()
    {
        Shader::CleanupDefaultShaders();
        Shader::SetShaderResourceLookup(nullptr);
        s_LookedUpErrorShader = nullptr;
    }
    ErrorShaderInstalled(const ErrorShaderInstalled&) = delete;
    ErrorShaderInstalled& operator=(const ErrorShaderInstalled&) = delete;
};

Shader* SnapshotShader(Material& material)
{
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    Shader* shader = data->shader;
    data->Release();
    return shader;
}
} // namespace

TEST_F(MaterialPropertiesTest, BuildTakesTheShaderDefaultsIntoSheetAndSavedTables)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialDefaults"));
    EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.5f);
    EXPECT_EQ(material.GetColor(color), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    const QuarnPropertySheet& saved = material.GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.count(gloss), 1u);
    EXPECT_EQ(saved.m_Colors.count(color), 1u);
    ASSERT_EQ(saved.m_TexEnvs.count(mainTex), 1u);
    const QuarnTexEnv& env = saved.m_TexEnvs.at(mainTex);
    EXPECT_EQ(env.m_Scale.x, 1.0f);
    EXPECT_EQ(env.m_Offset.x, 0.0f);
    EXPECT_EQ(env.m_Texture.instanceID, 0);
    EXPECT_EQ(saved.m_Colors.count(FastPropertyName::ToID("_MainTex_ST")), 0u) << "companions are not saved";
}

TEST_F(MaterialPropertiesTest, SettersUpdateSavedEntriesButUndeclaredOnesOnlyReachTheSheet)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialSetters"));
    const int32_t undeclared = FastPropertyName::ToID("_MaterialUndeclared");
    LogCapture capture;
    material.SetFloat(gloss, 0.75f);
    material.SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f));
    material.SetFloat(undeclared, 4.0f);
    material.SetTextureOffset(mainTex, 0.5f, 0.25f);
    material.SetTextureScale(mainTex, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(material.GetFloat(undeclared), 4.0f);
    EXPECT_FALSE(capture.HasEntryContaining("doesn't have")) << "an undeclared float set reads back without error";
    const QuarnPropertySheet& saved = material.GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.count(undeclared), 0u);
    EXPECT_FLOAT_EQ(saved.m_Floats.at(gloss), 0.75f);
    EXPECT_EQ(saved.m_Colors.at(color), ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f));
    const Vector4f st = material.GetTextureScaleAndOffset(mainTex);
    EXPECT_EQ(st, Vector4f(2.0f, 3.0f, 0.5f, 0.25f)) << "scale keeps the offset and offset the scale";
    EXPECT_EQ(saved.m_TexEnvs.at(mainTex).m_Offset.y, 0.25f);
    // Both colour setters keep every component in its place, in the saved table and the sheet.
    material.SetVector(color, Vector4f(0.125f, 0.25f, 0.375f, 0.5f));
    EXPECT_EQ(material.GetSavedProperties().m_Colors.at(color), ColorRGBAf(0.125f, 0.25f, 0.375f, 0.5f));
    EXPECT_EQ(material.GetVector(color), Vector4f(0.125f, 0.25f, 0.375f, 0.5f));
    material.SetColor(color, ColorRGBAf(0.5f, 0.375f, 0.25f, 0.125f));
    EXPECT_EQ(material.GetColor(color), ColorRGBAf(0.5f, 0.375f, 0.25f, 0.125f));
}

TEST_F(MaterialPropertiesTest, MissingPropertiesLogWithTheInstanceAndReturnNeutralValues)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialMissing"));
    const int32_t missing = FastPropertyName::ToID("_MaterialMissing");
    LogCapture capture;
    EXPECT_EQ(material.GetFloat(missing), 0.0f);
    EXPECT_EQ(material.GetColor(missing), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(material.GetTexture(missing), 0);
    EXPECT_EQ(material.GetTextureScaleAndOffset(missing), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(capture.HasEntryContaining("Material doesn't have a float or range property '_MaterialMissing'"));
    EXPECT_TRUE(capture.HasEntryContaining("Material doesn't have a color property '_MaterialMissing'"));
    EXPECT_TRUE(capture.HasEntryContaining("Material doesn't have a texture property '_MaterialMissing'"));
}

TEST_F(MaterialPropertiesTest, SetColorWhileAJobHoldsTheSnapshotLeavesTheJobsCopy)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialSnapshot"));
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    const int32_t index = held->properties.FindPropertyIndex(color, ShaderPropertyKind::Vector);
    const Vector4f before = held->properties.GetVector(index);
    material.SetColor(color, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(held->properties.GetVector(index), before);
    SharedMaterialData* current = material.AcquireSharedMaterialData();
    EXPECT_NE(current, held);
    EXPECT_EQ(current->properties.GetVector(current->properties.FindPropertyIndex(color, ShaderPropertyKind::Vector)),
              Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(held->GetRefCount(), 1) << "the material let go of the old snapshot";
    held->Release();
    current->Release();
}

TEST_F(MaterialPropertiesTest, ShaderChangeResetsTheCustomQueueAndTheRenderTypeOverride)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialQueueA"));
    Shader& transparent = LoadShader("Test/MaterialQueueB", "Transparent");
    material.SetCustomRenderQueue(3000);
    material.SetOverrideTag(ShaderTag("RenderType").id, ShaderTag("Cutout").id);
    EXPECT_EQ(material.GetTag("RenderType", false, ""), "Cutout");
    material.SetShader(&transparent);
    EXPECT_EQ(material.GetCustomRenderQueue(), -1);
    EXPECT_EQ(material.GetActualRenderQueue(), 3000) << "the new shader's queue";
    EXPECT_EQ(material.GetTag("RenderType", false, "none"), "Opaque");
    EXPECT_EQ(material.GetTag("MaterialNoSuchTag", true, "none"), "none");
}

TEST_F(MaterialPropertiesTest, RemovingAnOverrideThatDoesNotExistChangesNothing)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialTags"));
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    material.SetOverrideTag(ShaderTag("MaterialTestTag").id, 0);
    SharedMaterialData* after = material.AcquireSharedMaterialData();
    EXPECT_EQ(after, held) << "no copy was made";
    EXPECT_TRUE(after->tagOverrides.empty());
    held->Release();
    after->Release();
}

TEST_F(MaterialPropertiesTest, KeywordListsEditAsSingleSpacedNames)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialKeywords"));
    struct Case
    {
        const char* set;
        const char* enable;
        const char* disable;
        const char* expected;
    };
    const Case cases[] = {
        {"", "MAT_A", nullptr, "MAT_A"},
        {"  MAT_A   MAT_B ", nullptr, nullptr, "MAT_A MAT_B"},
        {"MAT_A MAT_B", "MAT_A", nullptr, "MAT_A MAT_B"},
        {"MAT_A MAT_B MAT_C", nullptr, "MAT_B", "MAT_A MAT_C"},
        {"MAT_A", nullptr, "MAT_NONE", "MAT_A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        material.SetShaderKeywords(c.set);
        if (c.enable != nullptr)
            material.EnableKeyword(c.enable);
        if (c.disable != nullptr)
            material.DisableKeyword(c.disable);
        EXPECT_EQ(material.GetShaderKeywords(), c.expected);
    }
    material.SetShaderKeywords("MAT_A");
    EXPECT_TRUE(material.IsKeywordEnabled("MAT_A"));
    EXPECT_FALSE(material.IsKeywordEnabled("MAT_B"));
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    EXPECT_EQ(data->keywords.Count(), 1);
    data->Release();
}

TEST_F(MaterialPropertiesTest, TwoInstantiationsForOneRendererGiveOneInstance)
{
    Material& source = MakeMaterial(LoadShader("Test/MaterialInstance"));
    source.SetName("Wood");
    source.SetColor(color, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
    Material* first = Material::GetInstantiatedMaterial(&source, 77, true);
    ASSERT_NE(first, nullptr);
    Keep(first);
    EXPECT_STREQ(first->GetName(), "Wood (Instance)");
    EXPECT_EQ(first->GetOwnerRendererID(), 77);
    EXPECT_EQ(Material::GetInstantiatedMaterial(first, 77, true), first);
    EXPECT_EQ(first->GetColor(color), ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
    first->SetColor(color, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(source.GetColor(color), ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f)) << "the instance's values are its own";
}

TEST_F(MaterialPropertiesTest, StoredFormKeepsUndeclaredEntriesAndIsIndependentOfIdOrder)
{
    Shader& shader = LoadShader("Test/MaterialStored");
    Material& material = MakeMaterial(shader);
    material.SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    material.SetOverrideTag(ShaderTag("RenderType").id, ShaderTag("Cutout").id);
    material.SetShaderKeywords("MAT_STORED");
    // Made in reverse name order, so id order and name order differ.
    const int32_t zeta = FastPropertyName::ToID("_MaterialStoredZeta");
    const int32_t alpha = FastPropertyName::ToID("_MaterialStoredAlpha");
    material.GetSavedPropertiesForWrite().m_Floats[zeta] = 1.0f;
    material.GetSavedPropertiesForWrite().m_Floats[alpha] = 2.0f;
    ByteBuffer bytes;
    WriteObject(material, bytes);
    Material& read = MakeLoose<Material>();
    ReadObject(read, bytes);
    read.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(read.GetShader(), &shader);
    EXPECT_EQ(read.GetShaderKeywords(), "MAT_STORED");
    EXPECT_EQ(read.GetTag("RenderType", false, ""), "Cutout");
    EXPECT_EQ(read.GetColor(color), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(read.GetSavedProperties().m_Floats.at(zeta), 1.0f) << "undeclared entries are kept";
    EXPECT_LT(read.GetProperties().FindPropertyIndex(zeta, ShaderPropertyKind::Float), 0)
        << "and do not reach the sheet";
    ByteBuffer again;
    WriteObject(read, again);
    EXPECT_EQ(again, bytes);
}

TEST_F(MaterialPropertiesTest, BadInputNeitherCrashesNorCorruptsTheMaterial)
{
    struct Case
    {
        const char* what;
        void (*spoil)(Material& material, Shader& shader);
    };
    const Case cases[] = {
        {"a shader that was destroyed",
         [](Material& material, Shader& shader) {
             Shader* other = Object::Produce<Shader>();
             other->Reset();
             material.SetShader(other);
             DestroySingleObject(other);
         }},
        {"a saved colour of NaN",
         [](Material& material, Shader&) {
             material.GetSavedPropertiesForWrite().m_Colors[FastPropertyName::ToID("_Color")] =
                 ColorRGBAf(std::nanf(""), 0.0f, 0.0f, 1.0f);
             material.AwakeFromLoad(AwakeFromLoadMode::Default);
         }},
        {"a texture that does not exist",
         [](Material& material, Shader&) { material.SetTexture(FastPropertyName::ToID("_MainTex"), 987654); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Shader& shader = LoadShader("Test/MaterialBadInput");
        Material& material = MakeMaterial(shader);
        LogCapture capture;
        c.spoil(material, shader);
        material.SetFloat(gloss, 0.25f);
        EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.25f);
        SharedMaterialData* data = material.AcquireSharedMaterialData();
        EXPECT_TRUE(data->IsBuilt());
        if (const ShaderTextureProperty* texture = data->properties.GetTextureProperty(mainTex))
            EXPECT_EQ(texture->textureID, 0u) << "nothing binds for a missing texture";
        data->Release();
    }
}

// The material keeps the shader it last resolved; whatever moves the answer without the material being
// told (its shader destroyed, the error shader found or let go) must still reach the next setter, the
// snapshot and the queue.
TEST_F(MaterialPropertiesTest, SettersFollowTheShaderWhenItIsDestroyedOrTheErrorShaderComesOrGoes)
{
    Shader* own = &LoadShader("Test/MaterialResolvedOwn", "Transparent");
    Material& material = MakeMaterial(*own);
    Material& bare = *Material::CreateMaterial("Bare");
    Keep(&bare);
    bare.SetFloat(gloss, 2.0f);
    EXPECT_EQ(SnapshotShader(bare), nullptr);
    material.SetFloat(gloss, 0.75f);
    EXPECT_EQ(SnapshotShader(material), own);
    EXPECT_EQ(material.GetActualRenderQueue(), 3000);

    DestroySingleObject(own);
    material.SetFloat(gloss, 0.25f);
    EXPECT_EQ(SnapshotShader(material), nullptr) << "neither its shader nor an error shader";
    EXPECT_EQ(material.GetActualRenderQueue(), 2000);
    EXPECT_FALSE(material.HasProperty(mainTex)) << "the sheet holds only the saved floats and colours";
    EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.25f);
    {
        Shader& error = LoadShader("Test/MaterialResolvedError", "Overlay");
        ErrorShaderInstalled installed(error);
        ASSERT_EQ(Shader::GetDefaultShader(), &error);
        material.SetFloat(gloss, 0.5f);
        EXPECT_EQ(SnapshotShader(material), &error) << "the error shader's properties, once it is found";
        EXPECT_EQ(material.GetActualRenderQueue(), 4000);
        EXPECT_TRUE(material.HasProperty(mainTex));
        EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.5f);
        bare.SetFloat(gloss, 3.0f);
        EXPECT_EQ(SnapshotShader(bare), &error) << "a material without a shader reads through the error shader";
        EXPECT_EQ(bare.GetActualRenderQueue(), 4000);
        EXPECT_FLOAT_EQ(bare.GetFloat(gloss), 3.0f);

        Shader& replaced = LoadShader("Test/MaterialResolvedReplaced", "Geometry");
        Material& other = MakeMaterial(replaced);
        other.SetFloat(gloss, 0.125f);
        EXPECT_EQ(SnapshotShader(other), &replaced);
        DestroySingleObject(&replaced);
        other.SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(SnapshotShader(other), &error) << "a destroyed shader gives way to the error shader";
        EXPECT_EQ(other.GetActualRenderQueue(), 4000);
        EXPECT_FLOAT_EQ(other.GetFloat(gloss), 0.125f);
        EXPECT_EQ(other.GetColor(color), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    }
    material.SetFloat(gloss, 1.0f);
    EXPECT_EQ(SnapshotShader(material), nullptr) << "the error shader let go of";
    EXPECT_EQ(material.GetActualRenderQueue(), 2000);
    EXPECT_FLOAT_EQ(material.GetFloat(gloss), 1.0f);
    bare.SetFloat(gloss, 4.0f);
    EXPECT_EQ(SnapshotShader(bare), nullptr);
    EXPECT_EQ(bare.GetActualRenderQueue(), 2000);
    EXPECT_FLOAT_EQ(bare.GetFloat(gloss), 4.0f);

    Shader& next = LoadShader("Test/MaterialResolvedNext", "Transparent");
    material.SetShader(&next);
    material.SetColor(color, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(SnapshotShader(material), &next);
    EXPECT_EQ(material.GetActualRenderQueue(), 3000);
    EXPECT_TRUE(material.HasProperty(mainTex));
    EXPECT_EQ(material.GetColor(color), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
}

// A texture set before the material's sheet is built for its shader (a fresh material, or one the
// error shader has just come to) reads back, and stays through the next build.
TEST_F(MaterialPropertiesTest, ATextureSetBeforeTheBuildIsKeptByTheBuild)
{
    Shader& error = LoadShader("Test/MaterialUnbuiltError", "Overlay");
    Material& bare = *Material::CreateMaterial("Unbuilt bare");
    Keep(&bare);
    ErrorShaderInstalled installed(error);
    ASSERT_EQ(Shader::GetDefaultShader(), &error);
    Material& fresh = *Object::Produce<Material>(); // never built: no snapshot at all
    Keep(&fresh);
    Shader& next = LoadShader("Test/MaterialUnbuiltNext");
    const struct
    {
        const char* name;
        Material& material;
        int32_t texture;
    } cases[] = {{"a fresh material", fresh, 424242}, {"a bare material the error shader came to", bare, 434343}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        c.material.SetTexture(mainTex, c.texture);
        EXPECT_EQ(c.material.GetTexture(mainTex), c.texture);
        EXPECT_EQ(c.material.GetSavedProperties().m_TexEnvs.at(mainTex).m_Texture.instanceID, c.texture);
        c.material.SetShader(&next);
        EXPECT_EQ(c.material.GetTexture(mainTex), c.texture) << "the next build keeps it";
        EXPECT_FALSE(capture.HasEntryContaining("doesn't have"));
    }
}

// A destroyed object is deleted on the batch-delete thread while the main thread reads the default
// shader's ID: the ID is forgotten during the clean-up on the main thread, before the deletion.
TEST_F(MaterialPropertiesTest, TheDefaultShadersIDIsForgottenBeforeItsDeletion)
{
    Shader& error = LoadShader("Test/MaterialForgottenError", "Overlay");
    ErrorShaderInstalled installed(error);
    ASSERT_EQ(Shader::GetDefaultShader(), &error);
    ASSERT_EQ(Shader::GetDefaultShaderInstanceID(), error.GetInstanceID());
    error.PreDestroyCleanup();
    EXPECT_EQ(Shader::GetDefaultShaderInstanceID(), 0);
}

// The setters keep where an id's value lives in the live sheet and the saved tables after its first
// set; every later set must still reach both, and never a snapshot a draw holds.
TEST_F(MaterialPropertiesTest, RepeatedSetsReachTheSheetAndSavedTablesButNotASnapshotADrawHolds)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialRepeated"));
    const int32_t undeclared = FastPropertyName::ToID("_MaterialRepeatedUndeclared");
    const struct
    {
        const char* name;
        int32_t id;
        bool isColor;
        bool saved;
    } cases[] = {{"a declared float", gloss, false, true},
                 {"a declared colour", color, true, true},
                 {"an undeclared float", undeclared, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto set = [&](float v) {
            if (c.isColor)
                material.SetColor(c.id, ColorRGBAf(v, 0.5f, 0.25f, 1.0f));
            else
                material.SetFloat(c.id, v);
        };
        const auto sheetValue = [&](const ShaderPropertySheet& sheet) {
            return c.isColor ? sheet.GetVector(sheet.FindPropertyIndex(c.id, ShaderPropertyKind::Vector)).x
                             : sheet.GetFloat(sheet.FindPropertyIndex(c.id, ShaderPropertyKind::Float));
        };
        const auto savedValue = [&] {
            const QuarnPropertySheet& saved = material.GetSavedProperties();
            return c.isColor ? saved.m_Colors.at(c.id).r : saved.m_Floats.at(c.id);
        };
        set(0.125f);
        set(0.25f);
        SharedMaterialData* held = material.AcquireSharedMaterialData();
        EXPECT_EQ(sheetValue(held->properties), 0.25f);
        set(0.375f); // while the draw holds the snapshot: a copy is written
        set(0.5f);   // and again at the copy's places
        EXPECT_EQ(sheetValue(held->properties), 0.25f) << "the held snapshot keeps its value";
        SharedMaterialData* next = material.AcquireSharedMaterialData();
        EXPECT_NE(next, held);
        EXPECT_EQ(sheetValue(next->properties), 0.5f);
        if (c.saved)
            EXPECT_EQ(savedValue(), 0.5f);
        held->Release();
        set(0.625f);
        EXPECT_EQ(sheetValue(next->properties), 0.5f) << "the draw's second snapshot too";
        next->Release();
        EXPECT_EQ(sheetValue(material.GetProperties()), 0.625f);
        if (c.saved)
            EXPECT_EQ(savedValue(), 0.625f);
        else
            EXPECT_EQ(material.GetSavedProperties().m_Floats.count(c.id), 0u) << "an undeclared value is not saved";
    }
}

// Each way the sheet's layout or the saved tables change under kept places: the next set writes the
// new layout and the new tables (AddressSanitizer sees a write through a dropped place).
TEST_F(MaterialPropertiesTest, SetsAfterARebuildACopyOrAnEditOfTheSavedTablesWriteTheNewPlaces)
{
    Shader& first = LoadShader("Test/MaterialPlacesFirst");
    Material& source = MakeMaterial(first);
    source.SetFloat(gloss, 0.875f);
    const struct
    {
        const char* name;
        void (*change)(Material& material, Material& source, Shader& other);
    } cases[] = {
        {"another shader", [](Material& m, Material&, Shader& other) { m.SetShader(&other); }},
        {"the properties copied", [](Material& m, Material& s, Shader&) { m.CopyPropertiesFrom(s); }},
        {"the saved float erased",
         [](Material& m, Material&, Shader&) {
             m.GetSavedPropertiesForWrite().m_Floats.clear();
             m.GetSavedPropertiesForWrite().m_Colors.clear();
         }},
        {"a reset", [](Material& m, Material&, Shader&) { m.Reset(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material& material = MakeMaterial(first);
        Shader& other = LoadShader("Test/MaterialPlacesOther");
        material.SetFloat(gloss, 0.25f);
        material.SetFloat(gloss, 0.5f);
        material.SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
        material.SetColor(color, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        c.change(material, source, other);
        material.SetFloat(gloss, 0.75f);
        material.SetColor(color, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
        material.SetFloat(gloss, 0.625f);
        material.SetColor(color, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.625f);
        EXPECT_EQ(material.GetColor(color), ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
        const QuarnPropertySheet& saved = material.GetSavedProperties();
        if (saved.m_Floats.count(gloss) != 0)
            EXPECT_FLOAT_EQ(saved.m_Floats.at(gloss), 0.625f);
        if (saved.m_Colors.count(color) != 0)
            EXPECT_EQ(saved.m_Colors.at(color), ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
    }
}

// A value a render state reads marks the state keys for work on every set, the kept ones included.
TEST_F(MaterialPropertiesTest, EverySetOfAValueARenderStateReadsMarksTheStateKeys)
{
    Shader& shader = LoadShader("Test/MaterialStateValue");
    shader.GetShaderLabShader()->m_StatePropertyIds.push_back(gloss);
    Material& material = MakeMaterial(shader);
    for (float value : {0.25f, 0.5f, 0.75f})
    {
        SCOPED_TRACE(value);
        material.SetFloat(gloss, value);
        EXPECT_EQ(material.GetSharedMaterialDataIfCurrent(), nullptr) << "the state keys wait for work";
        material.AcquireSharedMaterialData()->Release();
        EXPECT_NE(material.GetSharedMaterialDataIfCurrent(), nullptr);
        material.SetColor(color, ColorRGBAf(value, 0.0f, 0.0f, 1.0f));
        EXPECT_NE(material.GetSharedMaterialDataIfCurrent(), nullptr) << "a value no state reads";
    }
}

// The kept places are found by id in a table that grows while ids meet in it and then lets a later id
// take an earlier one's slot: more ids than it holds still each read back their own value.
TEST_F(MaterialPropertiesTest, MoreIdsSetThanThePlacesHoldEachReadBackTheirOwnValue)
{
    Material& material = MakeMaterial(LoadShader("Test/MaterialManyIds"));
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 1100; ++i)
        ids.push_back(FastPropertyName::ToID(("_MaterialManyIds" + std::to_string(i)).c_str()));
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < ids.size(); ++i)
        {
            material.SetFloat(ids[i], static_cast<float>(round * 10000 + static_cast<int>(i)));
            material.SetColor(ids[i], ColorRGBAf(static_cast<float>(i), static_cast<float>(round), 0.0f, 1.0f));
        }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(material.GetFloat(ids[i]), static_cast<float>(20000 + static_cast<int>(i)));
        ASSERT_EQ(material.GetColor(ids[i]), ColorRGBAf(static_cast<float>(i), 2.0f, 0.0f, 1.0f));
    }
}

// Handles resolved once set where the id's setters set: the sheet and the saved tables but not a
// snapshot a draw holds, and after each change of the sheet's layout or the saved tables the new
// places (AddressSanitizer sees a write through a dropped place); a render state's value marks the
// state keys through a handle too.
TEST_F(MaterialPropertiesTest, HandleSetsFollowAHeldSnapshotEveryReLayoutAndTheStateKeys)
{
    Shader& first = LoadShader("Test/MaterialHandlesFirst");
    Material& source = MakeMaterial(first);
    source.SetFloat(gloss, 0.875f);
    const struct
    {
        const char* name;
        void (*change)(Material& material, Material& source, Shader& other);
    } cases[] = {
        {"only the snapshot held", [](Material&, Material&, Shader&) {}},
        {"another shader", [](Material& m, Material&, Shader& other) { m.SetShader(&other); }},
        {"the properties copied", [](Material& m, Material& s, Shader&) { m.CopyPropertiesFrom(s); }},
        {"the saved tables erased",
         [](Material& m, Material&, Shader&) {
             m.GetSavedPropertiesForWrite().m_Floats.clear();
             m.GetSavedPropertiesForWrite().m_Colors.clear();
         }},
        {"a reset", [](Material& m, Material&, Shader&) { m.Reset(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material& material = MakeMaterial(first);
        Shader& other = LoadShader("Test/MaterialHandlesOther");
        Material::PropertyHandle glossHandle = material.ResolveFloat(gloss);
        Material::PropertyHandle colorHandle = material.ResolveVector(color);
        material.SetFloat(glossHandle, 0.5f);
        material.SetColor(colorHandle, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.5f);
        EXPECT_EQ(material.GetColor(color), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_FLOAT_EQ(material.GetSavedProperties().m_Floats.at(gloss), 0.5f);
        SharedMaterialData* held = material.AcquireSharedMaterialData();
        c.change(material, source, other);
        material.SetFloat(glossHandle, 0.75f);
        material.SetColor(colorHandle, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
        material.SetFloat(glossHandle, 0.625f);
        material.SetColor(colorHandle, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(held->properties.GetFloat(held->properties.FindPropertyIndex(gloss, ShaderPropertyKind::Float)),
                        0.5f)
            << "the held snapshot keeps its value";
        held->Release();
        EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.625f);
        EXPECT_EQ(material.GetColor(color), ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
        const QuarnPropertySheet& saved = material.GetSavedProperties();
        if (saved.m_Floats.count(gloss) != 0)
            EXPECT_FLOAT_EQ(saved.m_Floats.at(gloss), 0.625f);
        if (saved.m_Colors.count(color) != 0)
            EXPECT_EQ(saved.m_Colors.at(color), ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
    }

    Shader& stateShader = LoadShader("Test/MaterialHandlesState");
    stateShader.GetShaderLabShader()->m_StatePropertyIds.push_back(gloss);
    Material& stateful = MakeMaterial(stateShader);
    Material::PropertyHandle stateHandle = stateful.ResolveFloat(gloss);
    stateful.AcquireSharedMaterialData()->Release();
    stateful.SetFloat(stateHandle, 0.25f);
    EXPECT_EQ(stateful.GetSharedMaterialDataIfCurrent(), nullptr) << "the state keys wait for work";
    EXPECT_FLOAT_EQ(stateful.GetFloat(gloss), 0.25f);
}

// Every way a draw or a job takes the snapshot, after sets that stored at kept places (what the inline
// sets keep for the value block): the next sets by id, by handle and in a writer leave the taken
// reference's values, and once it is let go they store into the material's own sheet again.
TEST_F(MaterialPropertiesTest, SetsAfterEachHandOutOfTheSnapshotLeaveTheTakenReferenceAlone)
{
    const struct
    {
        const char* name;
        SharedMaterialData* (*take)(Material& material);
    } handOuts[] = {
        {"acquired by a draw", [](Material& m) { return m.AcquireSharedMaterialData(); }},
        {"built, then referenced by its taker",
         [](Material& m) {
             SharedMaterialData* data = m.GetBuiltSharedMaterialData();
             data->AddRef();
             return data;
         }},
        {"current, then referenced by a job",
         [](Material& m) {
             SharedMaterialData* data = m.GetSharedMaterialDataIfCurrent();
             if (data != nullptr)
                 data->AddRef();
             return data;
         }},
    };
    enum class Way
    {
        ById,
        ByHandle,
        WriterById,
        WriterByHandle,
    };
    const Way ways[] = {Way::ById, Way::ByHandle, Way::WriterById, Way::WriterByHandle};
    for (const auto& handOut : handOuts)
        for (const Way way : ways)
        {
            SCOPED_TRACE(std::string(handOut.name) + ", way " + std::to_string(static_cast<int>(way)));
            Material& material = MakeMaterial(LoadShader("Test/MaterialHandOuts"));
            Material::PropertyHandle glossHandle = material.ResolveFloat(gloss);
            Material::PropertyHandle colorHandle = material.ResolveVector(color);
            const auto set = [&](float v) {
                const ColorRGBAf c(v, 0.5f, 0.25f, 1.0f);
                switch (way)
                {
                    case Way::ById:
                        material.SetFloat(gloss, v);
                        material.SetColor(color, c);
                        break;
                    case Way::ByHandle:
                        material.SetFloat(glossHandle, v);
                        material.SetColor(colorHandle, c);
                        break;
                    case Way::WriterById:
                    {
                        Material::PropertyWriter writer(material);
                        writer.SetFloat(gloss, v);
                        writer.SetColor(color, c);
                        break;
                    }
                    case Way::WriterByHandle:
                    {
                        Material::PropertyWriter writer(material);
                        writer.SetFloat(glossHandle, v);
                        writer.SetColor(colorHandle, c);
                        break;
                    }
                }
            };
            const auto values = [&](const ShaderPropertySheet& sheet) {
                return std::make_pair(sheet.GetFloat(sheet.FindPropertyIndex(gloss, ShaderPropertyKind::Float)),
                                      sheet.GetVector(sheet.FindPropertyIndex(color, ShaderPropertyKind::Vector)).x);
            };
            set(0.125f);
            set(0.25f); // at the kept places
            SharedMaterialData* held = handOut.take(material);
            ASSERT_NE(held, nullptr);
            set(0.375f);
            set(0.5f);
            EXPECT_EQ(values(held->properties), std::make_pair(0.25f, 0.25f)) << "the taken snapshot keeps its values";
            EXPECT_EQ(values(material.GetProperties()), std::make_pair(0.5f, 0.5f));
            held->Release();
            set(0.625f);
            set(0.75f);
            EXPECT_EQ(values(material.GetProperties()), std::make_pair(0.75f, 0.75f));
            EXPECT_FLOAT_EQ(material.GetSavedProperties().m_Floats.at(gloss), 0.75f);
            SharedMaterialData* next = material.AcquireSharedMaterialData();
            EXPECT_EQ(values(next->properties), std::make_pair(0.75f, 0.75f));
            next->Release();
        }
}

// A render state's handle marks the state keys at every set while its places hold, and lands its
// value after they move; a plain handle resolved before the counts its places were found under moved
// reads the form's state properties again, though a set by id kept new places under the new counts.
TEST_F(MaterialPropertiesTest, HandleSetsMarkTheStateKeysWhenTheirPropertyIsOrBecomesARenderStates)
{
    Shader& stateShader = LoadShader("Test/MaterialHandlesStateSets");
    stateShader.GetShaderLabShader()->m_StatePropertyIds.push_back(gloss);
    Material& stateful = MakeMaterial(stateShader);
    Material::PropertyHandle stateHandle = stateful.ResolveFloat(gloss);
    for (const float value : {0.125f, 0.25f, 0.375f})
    {
        SCOPED_TRACE(value);
        stateful.AcquireSharedMaterialData()->Release();
        ASSERT_NE(stateful.GetSharedMaterialDataIfCurrent(), nullptr);
        stateful.SetFloat(stateHandle, value);
        EXPECT_EQ(stateful.GetSharedMaterialDataIfCurrent(), nullptr) << "the state keys wait for work";
        EXPECT_FLOAT_EQ(stateful.GetFloat(gloss), value);
        EXPECT_FLOAT_EQ(stateful.GetSavedProperties().m_Floats.at(gloss), value);
    }
    stateful.SetShader(&LoadShader("Test/MaterialHandlesStateless"));
    stateful.SetFloat(stateHandle, 0.5f);
    stateful.SetFloat(stateHandle, 0.625f);
    EXPECT_FLOAT_EQ(stateful.GetFloat(gloss), 0.625f);

    Shader& plainShader = LoadShader("Test/MaterialHandlesBecomingState");
    Material& material = MakeMaterial(plainShader);
    Material::PropertyHandle glossHandle = material.ResolveFloat(gloss);
    material.SetFloat(glossHandle, 0.25f);
    material.AcquireSharedMaterialData()->Release();
    // Its form changed as a parse changes it (a form's change is counted, here by another shader's load).
    plainShader.GetShaderLabShader()->m_StatePropertyIds.push_back(gloss);
    LoadShader("Test/MaterialHandlesAnotherForm");
    material.SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_NE(material.GetSharedMaterialDataIfCurrent(), nullptr) << "a colour is no render state's";
    material.SetFloat(glossHandle, 0.75f);
    EXPECT_EQ(material.GetSharedMaterialDataIfCurrent(), nullptr) << "the state keys wait for work";
    EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.75f);
}

// A writer checks once what a set checks each time, when it opens and after a set it could not store
// at kept places: its sets land where the material's own land (the sheet and the saved tables), never
// in a snapshot a draw held when it opened, at the same places once an object was unregistered,
// and at new places after one of its own sets moved them (ids beyond the kept table grow it mid-run;
// AddressSanitizer sees a write through a dropped place).
TEST_F(MaterialPropertiesTest, WriterSetsLandWhereTheMaterialsOwnSetsLand)
{
    const struct
    {
        const char* name;
        bool holdSnapshot;
        bool unregisterAnObject;
    } cases[] = {{"built and unheld", false, false},
                 {"the snapshot held by a draw", true, false},
                 {"an object unregistered since the places were found", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Material& material = MakeMaterial(LoadShader("Test/MaterialWriter"));
        Material::PropertyHandle glossHandle = material.ResolveFloat(gloss);
        Material::PropertyHandle colorHandle = material.ResolveVector(color);
        material.SetFloat(glossHandle, 0.125f);
        material.SetColor(colorHandle, ColorRGBAf(0.125f, 0.0f, 0.0f, 1.0f));
        SharedMaterialData* held = c.holdSnapshot ? material.AcquireSharedMaterialData() : nullptr;
        if (c.unregisterAnObject)
            DestroySingleObject(Material::CreateMaterial("Unregistered"));
        for (const float value : {0.25f, 0.5f})
        {
            Material::PropertyWriter writer(material);
            writer.SetFloat(glossHandle, value);
            writer.SetColor(colorHandle, ColorRGBAf(value, 0.0f, 0.0f, 1.0f));
            writer.SetFloat(gloss, value + 0.125f);
            writer.SetColor(color, ColorRGBAf(value + 0.125f, 1.0f, 0.0f, 1.0f));
        }
        EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.625f);
        EXPECT_EQ(material.GetColor(color), ColorRGBAf(0.625f, 1.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(material.GetSavedProperties().m_Floats.at(gloss), 0.625f);
        EXPECT_EQ(material.GetSavedProperties().m_Colors.at(color), ColorRGBAf(0.625f, 1.0f, 0.0f, 1.0f));
        if (held != nullptr)
        {
            EXPECT_FLOAT_EQ(held->properties.GetFloat(held->properties.FindPropertyIndex(gloss, ShaderPropertyKind::Float)),
                            0.125f)
                << "the held snapshot keeps its value";
            held->Release();
        }
    }

    // A plain handle's property that became a render state's in a change of the forms (counted, here
    // by another shader's load): a writer opened after it marks the state keys.
    Shader& plainShader = LoadShader("Test/MaterialWriterBecomingState");
    Material& material = MakeMaterial(plainShader);
    Material::PropertyHandle glossHandle = material.ResolveFloat(gloss);
    material.SetFloat(glossHandle, 0.25f);
    material.AcquireSharedMaterialData()->Release();
    plainShader.GetShaderLabShader()->m_StatePropertyIds.push_back(gloss);
    LoadShader("Test/MaterialWriterAnotherForm");
    {
        Material::PropertyWriter writer(material);
        writer.SetFloat(glossHandle, 0.75f);
    }
    EXPECT_EQ(material.GetSharedMaterialDataIfCurrent(), nullptr) << "the state keys wait for work";
    EXPECT_FLOAT_EQ(material.GetFloat(gloss), 0.75f);

    Material& many = MakeMaterial(LoadShader("Test/MaterialWriterManyIds"));
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 1100; ++i)
        ids.push_back(FastPropertyName::ToID(("_MaterialWriterManyIds" + std::to_string(i)).c_str()));
    for (int round = 0; round < 3; ++round)
    {
        Material::PropertyWriter writer(many);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            writer.SetFloat(ids[i], static_cast<float>(round * 10000 + static_cast<int>(i)));
            writer.SetColor(ids[i], ColorRGBAf(static_cast<float>(i), static_cast<float>(round), 0.0f, 1.0f));
        }
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(many.GetFloat(ids[i]), static_cast<float>(20000 + static_cast<int>(i)));
        ASSERT_EQ(many.GetColor(ids[i]), ColorRGBAf(static_cast<float>(i), 2.0f, 0.0f, 1.0f));
    }
}

// A plain value's set stores into the live sheet alone and the saved tables take it back from the
// kept places when something reads them: each reader sees the last of two sets (the first finds the
// places, the second stores at them), whichever way they were made. The stored bytes equal those of a
// material whose saved tables were given the values directly; a rebuild starts from the saved tables.
TEST_F(MaterialPropertiesTest, EveryReaderSeesTheLastSetWhicheverWayItWasMade)
{
    Shader& shader = LoadShader("Test/MaterialReaders");
    enum class Way
    {
        ById,
        ByHandle,
        WriterById,
        WriterByHandle,
    };
    const struct
    {
        const char* name;
        Way way;
    } ways[] = {{"by id", Way::ById},
                {"by handle", Way::ByHandle},
                {"a writer by id", Way::WriterById},
                {"a writer by handle", Way::WriterByHandle}};
    const float value = 0.75f;
    const ColorRGBAf colorValue(0.75f, 0.125f, 0.5f, 1.0f);
    const struct
    {
        const char* name;
        std::function<void(Material&)> check;
    } readers[] = {
        {"the getters",
         [&](Material& m) {
             EXPECT_EQ(m.GetFloat(gloss), value);
             EXPECT_EQ(m.GetColor(color), colorValue);
         }},
        {"the saved tables",
         [&](Material& m) {
             EXPECT_EQ(m.GetSavedProperties().m_Floats.at(gloss), value);
             EXPECT_EQ(m.GetSavedProperties().m_Colors.at(color), colorValue);
         }},
        {"the stored bytes and their load",
         [&](Material& m) {
             Material& given = MakeMaterial(shader);
             given.GetSavedPropertiesForWrite().m_Floats[gloss] = value;
             given.GetSavedPropertiesForWrite().m_Colors[color] = colorValue;
             ByteBuffer bytes;
             WriteObject(m, bytes);
             ByteBuffer expected;
             WriteObject(given, expected);
             EXPECT_EQ(bytes, expected);
             Material& read = MakeLoose<Material>();
             ReadObject(read, bytes);
             read.AwakeFromLoad(AwakeFromLoadMode::Default);
             EXPECT_EQ(read.GetFloat(gloss), value);
             EXPECT_EQ(read.GetColor(color), colorValue);
         }},
        {"a copy",
         [&](Material& m) {
             Material* copy = Material::CreateMaterialCopy(m);
             Keep(copy);
             EXPECT_EQ(copy->GetFloat(gloss), value);
             EXPECT_EQ(copy->GetSavedProperties().m_Floats.at(gloss), value);
             EXPECT_EQ(copy->GetSavedProperties().m_Colors.at(color), colorValue);
         }},
        {"a renderer's instance",
         [&](Material& m) {
             Material* instance = Material::GetInstantiatedMaterial(&m, 99, true);
             Keep(instance);
             EXPECT_EQ(instance->GetColor(color), colorValue);
             EXPECT_EQ(instance->GetSavedProperties().m_Floats.at(gloss), value);
             EXPECT_EQ(instance->GetSavedProperties().m_Colors.at(color), colorValue);
         }},
        {"the snapshot a draw takes and its flat form for the render thread",
         [&](Material& m) {
             SharedMaterialData* held = m.AcquireSharedMaterialData();
             std::vector<uint8_t> block(held->properties.GetFlatSize());
             held->properties.WriteFlat(block.data());
             held->Release();
             ShaderPropertySheet flat(kMemTempAlloc);
             ASSERT_TRUE(flat.ReadFlat(block.data(), block.size()));
             EXPECT_EQ(flat.GetFloat(flat.FindPropertyIndex(gloss, ShaderPropertyKind::Float)), value);
             const Vector4f v = flat.GetVector(flat.FindPropertyIndex(color, ShaderPropertyKind::Vector));
             EXPECT_EQ(ColorRGBAf(v.x, v.y, v.z, v.w), colorValue);
         }},
        {"a rebuild from the saved tables",
         [&](Material& m) {
             m.SetShader(&shader);
             EXPECT_EQ(m.GetFloat(gloss), value);
             EXPECT_EQ(m.GetColor(color), colorValue);
         }},
    };
    for (const auto& w : ways)
        for (const auto& r : readers)
        {
            SCOPED_TRACE(testing::Message() << w.name << ", read by " << r.name);
            Material& material = MakeMaterial(shader);
            Material::PropertyHandle glossHandle = material.ResolveFloat(gloss);
            Material::PropertyHandle colorHandle = material.ResolveVector(color);
            for (const float v : {0.25f, value})
            {
                const ColorRGBAf c(v, 0.125f, 0.5f, 1.0f);
                if (w.way == Way::ById)
                {
                    material.SetFloat(gloss, v);
                    material.SetColor(color, c);
                }
                else if (w.way == Way::ByHandle)
                {
                    material.SetFloat(glossHandle, v);
                    material.SetColor(colorHandle, c);
                }
                else
                {
                    Material::PropertyWriter writer(material);
                    if (w.way == Way::WriterById)
                    {
                        writer.SetFloat(gloss, v);
                        writer.SetColor(color, c);
                    }
                    else
                    {
                        writer.SetFloat(glossHandle, v);
                        writer.SetColor(colorHandle, c);
                    }
                }
            }
            r.check(material);
        }
}

// The saved tables keep every set where the kept places go or change hands: a set that goes the full
// way and rebuilds the sheet (its shader destroyed, the error shader taking over) keeps its own value
// over the places' write-back, and an id whose kept place a later id takes (more ids than the table
// holds) has its value taken back first, and its handle stores into the sheet alone no longer.
TEST_F(MaterialPropertiesTest, SavedTablesKeepEverySetWhereThePlacesGoOrChangeHands)
{
    Shader& error = LoadShader("Test/MaterialWriteBackError");
    ErrorShaderInstalled installed(error);
    ASSERT_EQ(Shader::GetDefaultShader(), &error);
    Shader* own = &LoadShader("Test/MaterialWriteBackOwn");
    Material& material = MakeMaterial(*own);
    material.SetFloat(gloss, 0.25f);
    material.SetFloat(gloss, 0.5f);
    DestroySingleObject(own);
    material.SetFloat(gloss, 0.75f);
    ASSERT_EQ(SnapshotShader(material), &error);
    EXPECT_EQ(material.GetFloat(gloss), 0.75f);
    EXPECT_EQ(material.GetSavedProperties().m_Floats.at(gloss), 0.75f);

    Material& many = MakeMaterial(LoadShader("Test/MaterialWriteBackManyIds"));
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 1100; ++i)
        ids.push_back(FastPropertyName::ToID(("_MaterialWriteBackManyIds" + std::to_string(i)).c_str()));
    for (const int32_t id : ids)
        many.GetSavedPropertiesForWrite().m_Floats[id] = -1.0f;
    Material::PropertyHandle first = many.ResolveFloat(ids[0]);
    for (int round = 0; round < 3; ++round)
    {
        for (size_t i = 0; i < ids.size(); ++i)
        {
            // The second set stores at the places the first kept.
            const float v = static_cast<float>(round * 10000 + static_cast<int>(i));
            many.SetFloat(ids[i], v + 0.5f);
            many.SetFloat(ids[i], v);
        }
        many.SetFloat(first, static_cast<float>(round));
    }
    EXPECT_EQ(many.GetFloat(ids[0]), 2.0f);
    const QuarnPropertySheet& saved = many.GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.at(ids[0]), 2.0f) << "the handle's last set";
    for (size_t i = 1; i < ids.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(saved.m_Floats.at(ids[i]), static_cast<float>(20000 + static_cast<int>(i)));
    }
}

// A handle holds for the material and the places it was resolved under. After its material's sheet
// was laid out again (its shader destroyed, the error shader's taking over) or its shader changed, or used with
// another material once its own was destroyed, a set through it, alone or in a writer, lands at the
// property's place in the sheet it writes now and in its saved tables, and nowhere else
// (AddressSanitizer sees a store past the narrower sheet's values).
TEST_F(MaterialPropertiesTest, HandleSetsAfterTheirPlacesMovedOrOnAnotherMaterialLandAtTheNewPlaces)
{
    const int32_t leadFloat = FastPropertyName::ToID("_HandlePlacesLeadFloat");
    const int32_t leadVector = FastPropertyName::ToID("_HandlePlacesLeadVector");
    std::vector<SerializedProperty> leading;
    for (int i = 0; i < 8; ++i)
    {
        const std::string suffix = i == 0 ? "" : std::to_string(i);
        leading.push_back(
            Property(("_HandlePlacesLeadFloat" + suffix).c_str(), SerializedPropertyType::Float, 0.0625f));
        leading.push_back(Property(("_HandlePlacesLeadVector" + suffix).c_str(), SerializedPropertyType::Vector,
                                   0.0625f, 0.0625f, 0.0625f, 0.0625f));
    }
    Shader& wide = LoadShader("Test/MaterialHandlePlacesWide", "Geometry", leading);
    Shader& wideError = LoadShader("Test/MaterialHandlePlacesWideError", "Geometry", leading);
    ErrorShaderInstalled installed(wideError);
    ASSERT_EQ(Shader::GetDefaultShader(), &wideError);
    enum class Change
    {
        ShaderDestroyed,
        ShaderChanged,
        AnotherMaterial,
    };
    const struct
    {
        const char* name;
        Change change;
    } changes[] = {{"its shader destroyed, the sheet rebuilt for the wider error shader", Change::ShaderDestroyed},
                   {"its shader changed to a wider one", Change::ShaderChanged},
                   {"used with another material, its own destroyed", Change::AnotherMaterial}};
    for (const auto& c : changes)
        for (const bool inWriter : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (inWriter ? ", in a writer" : ", alone"));
            Shader& narrow = LoadShader("Test/MaterialHandlePlacesNarrow");
            Material* resolved = Material::CreateMaterial(
                "Resolved", c.change == Change::AnotherMaterial ? &wide : &narrow);
            Keep(resolved);
            Material::PropertyHandle glossHandle = resolved->ResolveFloat(gloss);
            Material::PropertyHandle colorHandle = resolved->ResolveVector(color);
            resolved->SetFloat(glossHandle, 0.25f);
            resolved->SetColor(colorHandle, ColorRGBAf(0.25f, 0.0f, 0.0f, 1.0f));
            Material* used = resolved;
            if (c.change == Change::ShaderDestroyed)
                DestroySingleObject(&narrow);
            else if (c.change == Change::ShaderChanged)
                resolved->SetShader(&wide);
            else
            {
                DestroySingleObject(resolved);
                used = &MakeMaterial(narrow);
                used->SetFloat(gloss, 0.125f);
                used->SetFloat(gloss, 0.125f);
            }
            for (const float value : {0.5f, 0.75f}) // the first set finds the new places, the second stores there
            {
                const ColorRGBAf colorValue(value, 1.0f, 0.0f, 1.0f);
                if (inWriter)
                {
                    Material::PropertyWriter writer(*used);
                    writer.SetFloat(glossHandle, value);
                    writer.SetColor(colorHandle, colorValue);
                }
                else
                {
                    used->SetFloat(glossHandle, value);
                    used->SetColor(colorHandle, colorValue);
                }
            }
            const ColorRGBAf last(0.75f, 1.0f, 0.0f, 1.0f);
            EXPECT_EQ(used->GetFloat(gloss), 0.75f);
            EXPECT_EQ(used->GetColor(color), last);
            EXPECT_EQ(used->GetSavedProperties().m_Floats.at(gloss), 0.75f);
            EXPECT_EQ(used->GetSavedProperties().m_Colors.at(color), last);
            ASSERT_EQ(used->HasFloat(leadFloat), c.change != Change::AnotherMaterial) << "the wider layout";
            if (c.change != Change::AnotherMaterial)
            {
                EXPECT_EQ(used->GetFloat(leadFloat), 0.0625f) << "a property the old places named";
                EXPECT_EQ(used->GetVector(leadVector), Vector4f(0.0625f, 0.0625f, 0.0625f, 0.0625f));
            }
            EXPECT_EQ(used->GetTextureScaleAndOffset(mainTex), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        }
}


// A writer's set by id stores at the id's slot alone while its place is plain: a render state's value
// (its sets mark the state keys) and a texture's scale-offset vector (which the texture placement
// setters write into the sheet alone) go the full way at every set, as the material's own sets do.
TEST_F(MaterialPropertiesTest, WriterSetsByIdOfPlacesThatAreNotPlainGoTheFullWay)
{
    Shader& shader = LoadShader("Test/MaterialWriterNotPlain");
    shader.GetShaderLabShader()->m_StatePropertyIds.push_back(gloss);
    Material& material = MakeMaterial(shader);
    Material& byMaterial = MakeMaterial(shader);
    const int32_t scaleOffset = FastPropertyName::ToID("_MainTex_ST");
    for (const float value : {0.25f, 0.5f, 0.75f})
    {
        SCOPED_TRACE(value);
        material.AcquireSharedMaterialData()->Release();
        ASSERT_NE(material.GetSharedMaterialDataIfCurrent(), nullptr);
        const ColorRGBAf placement(value, 2.0f, 0.5f, 0.25f);
        {
            Material::PropertyWriter writer(material);
            writer.SetFloat(gloss, value);
            writer.SetColor(scaleOffset, placement);
        }
        byMaterial.SetFloat(gloss, value);
        byMaterial.SetColor(scaleOffset, placement);
        EXPECT_EQ(material.GetSharedMaterialDataIfCurrent(), nullptr) << "the state keys wait for work";
        EXPECT_EQ(material.GetFloat(gloss), value);
        EXPECT_EQ(material.GetTextureScaleAndOffset(mainTex), byMaterial.GetTextureScaleAndOffset(mainTex));
        EXPECT_EQ(material.GetVector(scaleOffset), byMaterial.GetVector(scaleOffset));
        EXPECT_TRUE(material.GetSavedProperties().m_Floats == byMaterial.GetSavedProperties().m_Floats);
        EXPECT_TRUE(material.GetSavedProperties().m_Colors == byMaterial.GetSavedProperties().m_Colors);
    }
}

// A slot without a plain place is marked with an id that maps to another slot, so no id a set finds
// there matches it: ids 0 to 7 are the marks of the table of two slots a material without kept places
// shows and of the first table of four. Each set of them, by the material's own setters and through a
// writer, goes the full way once and lands; a mark that matched would store before the sheet's values
// (AddressSanitizer sees it).
TEST_F(MaterialPropertiesTest, SetsOfTheIdsThatMarkEmptySlotsGoTheFullWay)
{
    for (const bool throughWriter : {false, true})
        for (const int32_t keptFirst : {-1, 5})
        {
            SCOPED_TRACE(testing::Message() << "through a writer " << throughWriter << ", kept first " << keptFirst);
            Material& bare = *Material::CreateMaterial("Bare");
            Keep(&bare);
            if (keptFirst >= 0)
                bare.SetFloat(keptFirst, 1.0f);
            const auto setAll = [&](auto& setter, float base) {
                for (int32_t id = 0; id < 8; ++id)
                {
                    setter.SetFloat(id, base + static_cast<float>(id));
                    setter.SetColor(id, ColorRGBAf(base, static_cast<float>(id), 0.0f, 1.0f));
                }
            };
            for (const float base : {10.0f, 20.0f})
                if (throughWriter)
                {
                    Material::PropertyWriter writer(bare);
                    setAll(writer, base);
                }
                else
                    setAll(bare, base);
            for (int32_t id = 0; id < 8; ++id)
            {
                SCOPED_TRACE(id);
                EXPECT_EQ(bare.GetFloat(id), 20.0f + static_cast<float>(id));
                EXPECT_EQ(bare.GetColor(id), ColorRGBAf(20.0f, static_cast<float>(id), 0.0f, 1.0f));
            }
        }
}

namespace
{
// The serialized property flags: stored in gamma space (never converted), converted as a colour.
constexpr uint32_t kSerializedGamma = 1u << 4;
constexpr uint32_t kSerializedLinear = 1u << 5;

SerializedProperty Flagged(SerializedProperty property, uint32_t flags)
{
    property.m_Flags = flags;
    return property;
}

// The four components as the sheet stores them: bytes at the property's place.
Vector4f StoredVector(Material& material, int32_t id)
{
    const ShaderPropertySheet& sheet = material.GetProperties();
    Vector4f stored;
    std::memcpy(&stored, sheet.GetValueData(sheet.FindPropertyIndex(id, ShaderPropertyKind::Vector)), sizeof(stored));
    return stored;
}

float StoredFloat(Material& material, int32_t id)
{
    const ShaderPropertySheet& sheet = material.GetProperties();
    float stored;
    std::memcpy(&stored, sheet.GetValueData(sheet.FindPropertyIndex(id, ShaderPropertyKind::Float)), sizeof(stored));
    return stored;
}
} // namespace

// A shader's colour defaults (a Color, a Vector or Float marked linear) are colours of the sheet: in
// linear space they are stored converted and read back as given; a gamma-only colour never converts.
// Every later set, by id, handle or writer, stores as the full way would, also after the colour space
// changed while the material kept the places.
TEST_F(MaterialPropertiesTest, ColourDefaultsAndTheirSetsConvertInLinearSpaceOnly)
{
    const int32_t tint = FastPropertyName::ToID("_Tint");
    const int32_t linearVector = FastPropertyName::ToID("_LinearVector");
    const int32_t linearFloat = FastPropertyName::ToID("_LinearFloat");
    const int32_t gammaTint = FastPropertyName::ToID("_GammaTint");
    const std::vector<SerializedProperty> leading = {
        Property("_Tint", SerializedPropertyType::Color, 0.5f, 0.25f, 1.0f, 0.5f),
        Flagged(Property("_LinearVector", SerializedPropertyType::Vector, 0.25f, 0.5f, 0.75f, 0.5f), kSerializedLinear),
        Flagged(Property("_LinearFloat", SerializedPropertyType::Float, 0.5f), kSerializedLinear),
        Flagged(Property("_GammaTint", SerializedPropertyType::Color, 0.5f, 0.5f, 0.5f, 0.5f), kSerializedGamma)};
    const struct
    {
        const char* name;
        int32_t id;
        bool isFloat;
        bool converts; // in linear space
        Vector4f defaultValue;
    } properties[] = {{"a Color", tint, false, true, Vector4f(0.5f, 0.25f, 1.0f, 0.5f)},
                      {"a Vector marked linear", linearVector, false, true, Vector4f(0.25f, 0.5f, 0.75f, 0.5f)},
                      {"a Float marked linear", linearFloat, true, true, Vector4f(0.5f, 0.0f, 0.0f, 0.0f)},
                      {"a gamma-only Color", gammaTint, false, false, Vector4f(0.5f, 0.5f, 0.5f, 0.5f)},
                      {"a plain Vector", color, false, false, Vector4f(1.0f, 0.5f, 0.25f, 1.0f)}};
    const auto expectHolds = [&](Material& material, const auto& p, bool linear, const Vector4f& given) {
        const bool convert = linear && p.converts;
        const Vector4f stored(convert ? GammaToLinearSpace(given.x) : given.x,
                              convert && !p.isFloat ? GammaToLinearSpace(given.y) : given.y,
                              convert && !p.isFloat ? GammaToLinearSpace(given.z) : given.z, given.w);
        if (p.isFloat)
        {
            EXPECT_NEAR(material.GetFloat(p.id), given.x, 1e-5f);
            EXPECT_FLOAT_EQ(StoredFloat(material, p.id), stored.x);
            return;
        }
        const Vector4f read = material.GetVector(p.id);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(read[i], given[i], 1e-5f) << "component " << i;
            EXPECT_FLOAT_EQ(StoredVector(material, p.id)[i], stored[i]) << "component " << i;
        }
    };
    const auto set = [](Material& material, const auto& p, const Vector4f& v) {
        if (p.isFloat)
            material.SetFloat(p.id, v.x);
        else
            material.SetColor(p.id, ColorRGBAf(v.x, v.y, v.z, v.w));
    };
    const auto setByHandle = [](Material& material, const auto& p, const Vector4f& v) {
        Material::PropertyHandle handle = p.isFloat ? material.ResolveFloat(p.id) : material.ResolveVector(p.id);
        for (int round = 0; round < 2; ++round)
        {
            if (p.isFloat)
                material.SetFloat(handle, v.x);
            else
                material.SetColor(handle, ColorRGBAf(v.x, v.y, v.z, v.w));
        }
    };
    const auto setByWriter = [](Material& material, const auto& p, const Vector4f& v) {
        Material::PropertyHandle handle = p.isFloat ? material.ResolveFloat(p.id) : material.ResolveVector(p.id);
        for (int round = 0; round < 2; ++round)
        {
            Material::PropertyWriter writer(material);
            if (p.isFloat)
            {
                writer.SetFloat(p.id, v.x);
                writer.SetFloat(handle, v.x);
            }
            else
            {
                writer.SetColor(p.id, ColorRGBAf(v.x, v.y, v.z, v.w));
                writer.SetColor(handle, ColorRGBAf(v.x, v.y, v.z, v.w));
            }
        }
    };
    const Vector4f first(0.75f, 0.125f, 0.375f, 0.25f);
    const Vector4f second(0.625f, 0.875f, 0.0625f, 0.75f);
    for (const bool linear : {false, true})
    {
        SCOPED_TRACE(linear ? "linear space" : "gamma space");
        for (const auto& p : properties)
        {
            SCOPED_TRACE(p.name);
            Material* material = nullptr;
            Material::PropertyHandle handle;
            {
                ScopedActiveColorSpace space(linear ? 1 : 0);
                material = &MakeMaterial(LoadShader("Test/MaterialColourDefaults", "Geometry", leading));
                expectHolds(*material, p, linear, p.defaultValue);
                set(*material, p, first); // keeps the places
                set(*material, p, second); // stores at them
                expectHolds(*material, p, linear, second);
                setByHandle(*material, p, first);
                expectHolds(*material, p, linear, first);
                setByWriter(*material, p, second);
                expectHolds(*material, p, linear, second);
                handle = p.isFloat ? material->ResolveFloat(p.id) : material->ResolveVector(p.id);
            }
            // The other space with the places and a handle kept in this one: they are not used as kept.
            ScopedActiveColorSpace other(linear ? 0 : 1);
            if (p.isFloat)
                material->SetFloat(handle, first.x);
            else
                material->SetColor(handle, ColorRGBAf(first.x, first.y, first.z, first.w));
            expectHolds(*material, p, !linear, first);
            set(*material, p, second);
            expectHolds(*material, p, !linear, second);
            setByWriter(*material, p, first);
            expectHolds(*material, p, !linear, first);
        }
    }
}

// A change of the forms (here the colour space's) drops the places of every material keeping them,
// also after some of those materials were destroyed (one from the middle of the materials keeping
// places, one from their end; AddressSanitizer sees a destroyed one still counted): each survivor's
// next sets, by id and by a handle resolved before, convert as the full way does in the new space.
TEST_F(MaterialPropertiesTest, AFormChangeDropsThePlacesOfEveryMaterialKeepingThem)
{
    const int32_t tint = FastPropertyName::ToID("_Tint");
    const std::vector<SerializedProperty> leading = {
        Property("_Tint", SerializedPropertyType::Color, 0.5f, 0.25f, 1.0f, 0.5f)};
    Shader& shader = LoadShader("Test/MaterialFormChange", "Geometry", leading);
    std::vector<Material*> materials;
    std::vector<Material::PropertyHandle> handles;
    {
        ScopedActiveColorSpace gamma(0);
        for (int i = 0; i < 4; ++i)
        {
            Material& material = MakeMaterial(shader);
            material.SetColor(tint, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f)); // keeps the places
            material.SetColor(tint, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));   // stores at them
            handles.push_back(material.ResolveVector(tint));
            materials.push_back(&material);
        }
        DestroySingleObject(materials[1]);
        DestroySingleObject(materials[3]);
    }
    ScopedActiveColorSpace linear(1);
    const float given = 0.75f;
    for (const int i : {0, 2})
    {
        SCOPED_TRACE(testing::Message() << "material " << i);
        Material& material = *materials[i];
        material.SetColor(handles[i], ColorRGBAf(0.125f, 0.125f, 0.125f, 1.0f));
        material.SetColor(handles[i], ColorRGBAf(given, 0.125f, 0.125f, 1.0f));
        EXPECT_FLOAT_EQ(StoredVector(material, tint).x, GammaToLinearSpace(given)) << "by the handle";
        material.SetColor(tint, ColorRGBAf(0.125f, given, 0.125f, 1.0f));
        material.SetColor(tint, ColorRGBAf(0.125f, given, 0.125f, 1.0f));
        EXPECT_FLOAT_EQ(StoredVector(material, tint).y, GammaToLinearSpace(given)) << "by id";
        EXPECT_NEAR(material.GetColor(tint).g, given, 1e-5f);
        EXPECT_EQ(material.GetSavedProperties().m_Colors.at(tint), ColorRGBAf(0.125f, given, 0.125f, 1.0f));
    }
}
