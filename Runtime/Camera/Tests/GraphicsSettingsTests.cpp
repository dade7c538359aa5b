// The graphics settings: their stored form through the writer, the streamed and converting readers,
// the type tree and the reference remapping; the consistency clamps; the built-in shader and tier
// look-ups; the material of a built-in feature kept in step with its shader.
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/ScriptableRenderLoop/RenderPipelineDefaultMaterials.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <string>
#include <vector>

namespace GraphicsSettingsTestsCpp
{
// Reset gives the new object its default values, which the tests rely on for fields they don't
// set. The caller owns the object and ends it with DestroySingleObject.
GraphicsSettings& MakeGraphicsSettings()
{
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    settings->Reset();
    return *settings;
}

// Adds 1000 to every reference it sees.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        // Empty references are recorded too, so the size of the list counts visited fields and not
        // just filled ones. Zero is returned as zero, which keeps an empty reference empty.
        seen.push_back(oldInstanceID);
        return oldInstanceID != 0 ? oldInstanceID + 1000 : 0;
    }
    std::vector<int32_t> seen;
};
} // namespace GraphicsSettingsTestsCpp

using GraphicsSettingsTestsCpp::MakeGraphicsSettings;
using GraphicsSettingsTestsCpp::ShiftingFunctor;
using GraphicsSettingsTest = CameraTest;

TEST_F(GraphicsSettingsTest, StoredFormReadsBackThroughEveryBackend)
{
    GraphicsSettings& source = MakeGraphicsSettings();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    std::vector<std::string> fields;
    // Walks the root's direct children only; the fields inside a tier or a shader entry don't
    // appear in the list.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    // The comparison covers name, type and order. The order matters because the streamed read
    // takes the fields one after another with no names to go by.
    const std::vector<std::string> expected = {
        "m_Deferred:BuiltinShaderSettings", "m_DeferredReflections:BuiltinShaderSettings",
        "m_ScreenSpaceShadows:BuiltinShaderSettings", "m_LegacyDeferred:BuiltinShaderSettings",
        "m_DepthNormals:BuiltinShaderSettings", "m_MotionVectors:BuiltinShaderSettings",
        "m_LightHalo:BuiltinShaderSettings", "m_LensFlare:BuiltinShaderSettings",
        "m_AlwaysIncludedShaders:vector", "m_PreloadedShaders:vector",
        "m_SpritesDefaultMaterial:PPtr<Material>", "m_CustomRenderPipeline:PPtr<MonoBehaviour>",
        "m_TransparencySortMode:int", "m_TransparencySortAxis:Vector3f",
        "m_TierSettings_Tier1:TierGraphicsSettings", "m_TierSettings_Tier2:TierGraphicsSettings",
        "m_TierSettings_Tier3:TierGraphicsSettings", "m_ShaderDefinesPerShaderCompiler:vector",
        "m_LightsUseLinearIntensity:bool", "m_LightsUseColorTemperature:bool", "m_LogWhenShaderIsCompiled:bool",
    };
    EXPECT_EQ(fields, expected);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 12);

    // Values that a shift of any field would garble.
    source.GetBuiltinShaderSettingsForEdit(kBuiltinShaderDepthNormals).m_Mode = 0;
    // Tier indices start at zero, so index 1 is the field m_TierSettings_Tier2. Index 2 keeps its
    // defaults and is checked after the read to show that nothing spilled into the next tier.
    TierGraphicsSettings& tier2 = source.GetTierSettingsForEdit(1);
    tier2.renderingPath = 3;
    tier2.hdrMode = 2;
    tier2.realtimeGICPUUsage = 50;
    tier2.useHDR = true;
    tier2.prefer32BitShadowMaps = true;
    PlatformShaderDefines defines;
    defines.shaderPlatform = 9;
    // Sets the highest and the lowest bit of the word, so a value cut short or shifted on the way
    // would not compare equal.
    defines.defines[2] = 0x80000001u;
    source.GetShaderDefinesForEdit().push_back(defines);

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Two fresh objects read the same bytes, one directly and one guided by the type tree, so
    // neither can pass on values left by the other.
    GraphicsSettings& streamed = MakeGraphicsSettings();
    GraphicsSettings& converted = MakeGraphicsSettings();
    // The readers return how many bytes they consumed. Equality with the buffer's size shows that
    // no field was missed or read twice at the end.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    for (GraphicsSettings* read : {&streamed, &converted})
    {
        EXPECT_EQ(read->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode, 0);
        // The neighbouring entry was not edited and keeps the default mode 1, which tells a
        // correct read of the 0 above from entries that were all zeroed.
        EXPECT_EQ(read->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Mode, 1);
        const TierGraphicsSettings& t = read->GetTierSettings(1);
        EXPECT_EQ(t.renderingPath, 3);
        EXPECT_EQ(t.hdrMode, 2);
        EXPECT_EQ(t.realtimeGICPUUsage, 50);
        EXPECT_TRUE(t.useHDR);
        EXPECT_TRUE(t.prefer32BitShadowMaps);
        EXPECT_FALSE(t.enableLPPV);
        EXPECT_FALSE(read->GetTierSettings(2).useHDR);
        EXPECT_EQ(read->GetTransparencySortAxis(), Vector3f(0, 0, 1));
        // Selecting returns the platform now in force and also makes its entry the current one, so
        // this call has to come before the defines are looked at.
        EXPECT_EQ(read->SelectPlatformShaderDefines(9), 9);
        EXPECT_EQ(read->GetCurrentPlatformShaderDefines().defines[2], 0x80000001u);
    }
    streamed.SelectPlatformShaderDefines(4);
    EXPECT_EQ(streamed.GetCurrentPlatformShaderDefines().shaderPlatform, 9) << "no entry: the running one stays";

    // The references are remapped; nothing else is visited.
    GraphicsSettings& remapped = MakeGraphicsSettings();
    ReadObject(remapped, bytes);
    // Gives one reference a known value after the read, so that the remapping has something to
    // change: 7 becomes 1007 through the functor.
    remapped.GetBuiltinShaderSettingsForEdit(kBuiltinShaderLensFlare).m_Shader.instanceID = 7;
    ShiftingFunctor functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remapped.TransferRemapPPtr(remap);
    // Eight entries plus two single references make ten. The two shader lists add no visits here,
    // and most of the ten references may be empty and still count.
    EXPECT_EQ(functor.seen.size(), 10u) << "eight shaders, the sprite material and the pipeline";
    EXPECT_EQ(remapped.GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader.instanceID, 1007);
    for (GraphicsSettings* settings : {&source, &streamed, &converted, &remapped})
        DestroySingleObject(settings);
}

TEST_F(GraphicsSettingsTest, ConsistencyClampsTierValuesAndLookUpsFallBack)
{
    GraphicsSettings& settings = MakeGraphicsSettings();
    struct Case
    {
        int32_t path, hdrMode, gi;
        int32_t keptPath, keptHdrMode, keptGI;
    };
    // The first three numbers go in, the last three are expected back. A path or HDR mode out of
    // range becomes 1 and not the nearest limit: path 4 gives 1, and so does HDR mode 3. The GI
    // usage is clamped to 0 to 100 instead, so -5 gives 0 and 150 gives 100. The last two cases
    // hold valid values, which stay.
    const Case cases[] = {
        {-2, 0, -5, 1, 1, 0}, {4, 3, 150, 1, 1, 100}, {2, 2, 30, 2, 2, 30}, {0, 1, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A reference into the settings, so the values corrected by CheckConsistency are read back
        // through the same variable.
        TierGraphicsSettings& tier = settings.GetTierSettingsForEdit(0);
        tier.renderingPath = c.path;
        tier.hdrMode = c.hdrMode;
        tier.realtimeGICPUUsage = c.gi;
        settings.CheckConsistency();
        EXPECT_EQ(tier.renderingPath, c.keptPath);
        EXPECT_EQ(tier.hdrMode, c.keptHdrMode);
        EXPECT_EQ(tier.realtimeGICPUUsage, c.keptGI);
    }
    // Marks the first entry with a mode no other entry has, so the loop below can tell which entry
    // a look-up returned.
    settings.GetBuiltinShaderSettingsForEdit(kBuiltinShaderDeferredShading).m_Mode = 5;
    // There are eight entries, 0 to 7. Both -1 and 8 are outside and fall back to entry 0, giving
    // the marked mode 5.
    for (int32_t type : {-1, 0, 8})
        EXPECT_EQ(settings.GetBuiltinShaderSettings(type).m_Mode, 5) << type;
    // Compares addresses, not values: an index past the last tier gives the third tier itself.
    EXPECT_EQ(&settings.GetTierSettings(7), &settings.GetTierSettings(2));
    settings.GetTierSettingsForEdit(0).useHDR = true;
    settings.Reset();
    EXPECT_FALSE(settings.GetTierSettings(0).useHDR);
    EXPECT_EQ(settings.GetBuiltinShaderSettings(kBuiltinShaderDeferredShading).m_Mode, 1);
    DestroySingleObject(&settings);
}

namespace GraphicsSettingsTestsCpp
{
// A shader whose one subshader has `passes` grab passes (the null device runs them); 0 gives none.
Shader& MakeShaderWithPasses(const char* name, int32_t passes)
{
    // The tags are shared by the whole process and may have been set up by an earlier test or
    // call, hence the check first.
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    Shader* shader = Object::Produce<Shader>();
    // A reference to the form inside the shader. Assigning to it replaces the shader's own data in
    // place, so no step is needed to hand the form back.
    SerializedShader& form = *shader->GetParsedForm();
    form = SerializedShader();
    form.m_Name = name;
    SerializedSubShader sub;
    for (int32_t i = 0; i < passes; ++i)
    {
        SerializedPass pass;
        pass.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
        pass.m_Name = "Grab";
        sub.m_Passes.push_back(pass);
    }
    // With no passes the shader gets no subshader at all, rather than an empty one.
    if (passes > 0)
        form.m_SubShaders.push_back(sub);
    // The form has to be complete by this point, since the two load steps take the shader from its
    // stored form to a usable state.
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    return *shader;
}
} // namespace GraphicsSettingsTestsCpp

TEST_F(GraphicsSettingsTest, ABuiltinFeaturesMaterialFollowsItsShaderAndRefusesOneWithTooFewPasses)
{
    using GraphicsSettingsTestsCpp::MakeShaderWithPasses;
    Shader& three = MakeShaderWithPasses("Hidden/Three passes", 3);
    Shader& two = MakeShaderWithPasses("Hidden/Two passes", 2);
    BuiltinShaderSettings entry;
    PPtr<Material> slot;

    // The last argument is the least number of passes the feature accepts. It plays no part here,
    // as the entry names no shader yet.
    UpdateBuiltinShaderMaterial(entry, slot, 1);
    EXPECT_EQ(slot.GetInstanceID(), 0) << "no shader: the slot stays empty";

    entry.m_Shader.instanceID = three.GetInstanceID();
    UpdateBuiltinShaderMaterial(entry, slot, kBuiltinShaderMinimumPasses[kBuiltinShaderMotionVectors]);
    Material* made = slot.Resolve();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetShader(), &three);
    EXPECT_EQ(made->GetHideFlags(), 61u);

    entry.m_Shader.instanceID = two.GetInstanceID();
    // Drops earlier messages so that the count of one below covers the refusal alone.
    m_Log.Clear();
    // The shader has two passes and three are asked for, so it is refused. The message carries the
    // required number and is tied to the refused shader's ID, not to the material's.
    UpdateBuiltinShaderMaterial(entry, slot, 3);
    EXPECT_TRUE(m_Log.HasEntryContaining("This custom render path shader needs to have at least 3 passes."));
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_EQ(m_Log.GetEntries()[0].instanceID, two.GetInstanceID());
    EXPECT_EQ(slot.Resolve(), made);
    EXPECT_EQ(made->GetShader(), &three) << "a refused shader changes nothing";

    // The same shader with a minimum of two: having exactly the required number is enough.
    UpdateBuiltinShaderMaterial(entry, slot, 2);
    EXPECT_EQ(slot.Resolve(), made) << "the material stays, only its shader changes";
    EXPECT_EQ(made->GetShader(), &two);

    // The material goes first because it still refers to the second shader.
    DestroySingleObject(made);
    DestroySingleObject(&two);
    DestroySingleObject(&three);
}

namespace GraphicsSettingsTestsCpp
{
std::vector<int32_t> s_Refreshes; // the linear flag each refresh was told (1 or 0)
// The hooks are plain function pointers and can't carry state, so this recorder and the ones below
// leave their results in variables of the namespace. A test has to clear these before the step it
// wants to observe.
void RecordRefresh(bool linear)
{
    s_Refreshes.push_back(linear ? 1 : 0);
}
std::vector<int32_t> s_Warmed;
void RecordWarmUp(Object& collection)
{
    s_Warmed.push_back(collection.GetInstanceID());
}
// What PipelineMaterial hands out, set by the test; 0 plays a pipeline that has no material to
// offer.
int32_t s_PipelineMaterial = 0;
int32_t s_AskedKind = -1;
int32_t PipelineMaterial(int32_t kind)
{
    s_AskedKind = kind;
    return s_PipelineMaterial;
}
} // namespace GraphicsSettingsTestsCpp

// A read that changes a light flag refreshes the loaded lights once per changed flag, with the
// linear-intensity setting then in force; the same values read again refresh nothing.
TEST_F(GraphicsSettingsTest, ReadingChangedLightFlagsRefreshesTheLightsOnce)
{
    using namespace GraphicsSettingsTestsCpp;
    // The hook is static and shared by all settings objects, so it is taken out again at the end
    // of the test.
    GraphicsSettings::SetLightsRefresh(&RecordRefresh);
    s_Refreshes.clear();
    GraphicsSettings& source = MakeGraphicsSettings();
    GraphicsSettings& read = MakeGraphicsSettings();
    struct Case
    {
        const char* what;
        bool linear;
        bool temperature;
        std::vector<int32_t> refreshes;
    };
    // The cases build on each other, because the object being read keeps its flags from the case
    // before; reordering them changes the expected lists. In the last case both flags change,
    // giving two refreshes, and both are told 0: the new linear setting is already in place at the
    // first of them.
    const Case cases[] = {
        {"linear on", true, false, {1}},
        {"the same again", true, false, {}},
        {"temperature on", true, true, {1}},
        {"both off", false, false, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        source.SetLightsUseLinearIntensity(c.linear);
        source.SetLightsUseColorTemperature(c.temperature);
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(source, bytes);
        // Cleared after the setters and the write, so that the list holds what the read alone
        // caused.
        s_Refreshes.clear();
        ReadObject(read, bytes);
        EXPECT_EQ(s_Refreshes, c.refreshes);
        EXPECT_EQ(read.GetLightsUseLinearIntensity(), c.linear);
        EXPECT_EQ(read.GetLightsUseColorTemperature(), c.temperature);
    }
    GraphicsSettings::SetLightsRefresh(nullptr);
    DestroySingleObject(&source);
    DestroySingleObject(&read);
}

// The preloaded collections that resolve are warmed in order; the sprite material comes from the
// active pipeline when it supplies one; the device start-up selects the defines and registers the
// warm-up once.
TEST_F(GraphicsSettingsTest, PreloadingWarmsLoadedCollectionsAndTheSpriteMaterialPrefersThePipelines)
{
    using namespace GraphicsSettingsTestsCpp;
    GraphicsSettings& settings = MakeGraphicsSettings();
    // Plain materials serve as list entries here, since the recording warm-up accepts any Object.
    Material* first = Material::CreateMaterial("first", nullptr);
    Material* second = Material::CreateMaterial("second", nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(second->GetInstanceID());
    ids.push_back(0);
    ids.push_back(987654321); // names nothing
    ids.push_back(first->GetInstanceID());
    settings.SetPreloadedShaders(ids);
    // Kept so that it can be put back once the recording warm-up is no longer needed; the hook is
    // static and would otherwise stay replaced for later tests.
    const GraphicsSettings::VariantCollectionWarmUp installed = GraphicsSettings::GetVariantCollectionWarmUp();
    ASSERT_NE(installed, nullptr) << "the shader system's warm-up is installed";
    installed(*first); // not a collection: passed over
    ShaderVariantCollection* collection = Object::Produce<ShaderVariantCollection>();
    collection->Reset();
    dynamic_array<int32_t> real(kMemTempAlloc);
    real.push_back(collection->GetInstanceID());
    settings.SetPreloadedShaders(real);
    settings.PreloadShaderVariantCollections();
    EXPECT_TRUE(collection->IsWarmedUp()) << "a preloaded collection is warmed by the shader system";
    DestroySingleObject(collection);
    settings.SetPreloadedShaders(ids);
    GraphicsSettings::SetVariantCollectionWarmUp(&RecordWarmUp);
    settings.PreloadShaderVariantCollections();
    // Of the four IDs, the 0 and the one that names nothing are passed over, and the other two
    // come in list order, not in the order of their creation.
    EXPECT_EQ(s_Warmed, (std::vector<int32_t>{second->GetInstanceID(), first->GetInstanceID()}));

    // The start-up: the device's defines entry becomes the running one, the warm-up runs when every
    // global manager is loaded, once however often the start-up ran.
    GraphicsSettings* previous = GetGraphicsSettingsPtr();
    // The start-up takes only the renderer as its argument, so the settings must be in the manager
    // slot before it runs.
    SetManagerInContext(kGraphicsSettingsSlot, &settings);
    PlatformShaderDefines defines;
    // Worked out from the same renderer that is passed to the start-up, so the entry is the one it
    // looks for.
    defines.shaderPlatform = static_cast<int32_t>(GetShaderCompilerPlatform(kGfxRendererOpenGLES3));
    defines.defines[0] = 0x5u;
    settings.GetShaderDefinesForEdit().push_back(defines);
    InitializeGraphicsSettingsForDevice(kGfxRendererOpenGLES3);
    InitializeGraphicsSettingsForDevice(kGfxRendererOpenGLES3);
    EXPECT_EQ(settings.GetCurrentPlatformShaderDefines().defines[0], 0x5u);
    s_Warmed.clear();
    GetGlobalCallbacks().globalGameManagersLoaded.Invoke();
    // Two materials in the list resolve, so one run records two. A warm-up registered by both
    // start-up calls would have recorded four.
    EXPECT_EQ(s_Warmed.size(), 2u);
    SetManagerInContext(kGraphicsSettingsSlot, previous);
    s_Warmed.clear();
    // The callback remains registered after the slot is given back, so it must cope with whatever
    // the slot then holds, including nothing.
    GetGlobalCallbacks().globalGameManagersLoaded.Invoke();
    // Settings that were there before the test may have collections of their own to warm, so an
    // empty list can be expected only without them.
    if (previous == nullptr)
        EXPECT_TRUE(s_Warmed.empty()) << "no settings loaded: nothing to warm";
    GraphicsSettings::SetVariantCollectionWarmUp(installed);

    // The default sprite material.
    EXPECT_EQ(settings.GetDefaultSpriteMaterial(), 0);
    EXPECT_EQ(settings.GetDefaultSpriteMaterial(true), 0);
    GraphicsSettings::SetPipelineDefaultMaterialSource(&PipelineMaterial);
    s_PipelineMaterial = 0;
    EXPECT_EQ(settings.GetDefaultSpriteMaterial(), 0) << "the pipeline supplies none: the stored one";
    // Shows that the pipeline was really asked and that the stored material was a fallback, since
    // the result 0 alone would not tell the two apart.
    EXPECT_EQ(s_AskedKind, 7);
    s_PipelineMaterial = first->GetInstanceID();
    EXPECT_EQ(settings.GetDefaultSpriteMaterial(), first->GetInstanceID());
    // The pipeline offers a material at this point, yet with true the result is still the stored
    // 0.
    EXPECT_EQ(settings.GetDefaultSpriteMaterial(true), 0) << "none requested";
    // The class's own source back, as the start-up installed it.
    GraphicsSettings::SetPipelineDefaultMaterialSource(&GetRenderPipelineDefaultMaterialID);

    // The settings' preload list still holds the IDs of both materials, but as bare numbers that
    // don't keep the objects alive.
    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroySingleObject(&settings);
}
