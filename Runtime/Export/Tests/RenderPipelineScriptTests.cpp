// A render pipeline of script code named in the graphics settings: a camera rendered alone goes to
// the asset's pipeline (made once and kept) instead of the built-in loops and still runs its last
// event; a camera rendered from inside the pipeline is reported once and rendered anyway; unsetting
// the asset brings the built-in loops back and cleaning up makes the next call build a new pipeline;
// default materials are asked from the asset's getters, which the start-up makes the graphics settings' source.
#include "Runtime/Export/Tests/ScriptSceneFixture.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptableRenderLoop/RenderPipelineDefaultMaterials.h"
#include "Runtime/Camera/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Export/Tests/RenderPipelineTestScripts.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/Camera.h"

#include <string>

namespace RenderPipelineScriptTests
{
using RenderPipelineTestScripts::CountingPipeline;
using RenderPipelineTestScripts::CountingPipelineAsset;
using ScriptRuntime::Ref;
using ScriptCamera = QuarnEngine::Camera;

// The list ends at nullptr, since no count goes along with it to CreateGameObjectWithComponents.
const char* const kCameraComponents[] = {"Transform", "Camera", nullptr};

// Counts the log entries that hold the text, not its occurrences: an entry with the text twice
// adds one. The recursion test needs the number, as a plain contains check could not tell one
// report from two.
size_t CountContaining(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.message.find(text) != core::string::npos ? 1 : 0;
    return count;
}

// Raised by the static callback below, which has no fixture to write to; SetUp sets it back to 0
// because it outlives each test.
int s_PreRenders = 0;
void CountPreRender(Ref<ScriptCamera>)
{
    ++s_PreRenders;
}

// Gives each test a null device, fresh graphics settings in the manager slot and a counting asset
// that the settings do not name yet; a test calls UseAsset to switch from the built-in loops to
// the pipeline.
class RenderPipelineScriptTest : public ExportTests::ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        ScriptSceneFixture::SetUp();
        // Remembered before the swap so that TearDown can put it back; m_Device is a member and
        // goes away with the fixture.
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        m_PreviousSettings = GetGraphicsSettingsPtr();
        m_Settings = Object::Produce<GraphicsSettings>();
        m_Settings->Reset();
        SetManagerInContext(kGraphicsSettingsSlot, m_Settings);
        m_Asset = ScriptRuntime::Cast<CountingPipelineAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<CountingPipelineAsset>()));
        // These are static members of the script classes, so values left by one test would be
        // counted in the next.
        CountingPipeline::s_Renders = 0;
        CountingPipeline::s_LastCameraCount = 0;
        CountingPipeline::s_RenderFromInside = false;
        CountingPipelineAsset::s_Created = 0;
        CountingPipelineAsset::s_DefaultMaterial = nullptr;
        CountingPipelineAsset::s_Default2DMaterial = nullptr;
        s_PreRenders = 0;
    }
    void TearDown() override
    {
        // The pipeline is kept by the manager, not by the fixture, so it is dropped first, while
        // the asset that made it and the settings naming it still exist.
        QuarnEngine::Rendering::RenderPipelineManager::CleanupRenderPipeline();
        CountingPipeline::s_Inner = nullptr;
        CountingPipelineAsset::s_DefaultMaterial = nullptr;
        CountingPipelineAsset::s_Default2DMaterial = nullptr;
        ScriptCamera::onPreRender = nullptr;
        // Cleared so that the manager does not go on pointing at a camera of this test; there may
        // be no manager at all, hence the check.
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(nullptr);
        if (m_Asset != nullptr)
            QuarnEngine::Object::DestroyImmediate(m_Asset);
        m_Asset = nullptr;
        // The slot is pointed back before the settings are destroyed, so it never names a dead
        // object.
        SetManagerInContext(kGraphicsSettingsSlot, m_PreviousSettings);
        DestroySingleObject(m_Settings);
        ScriptSceneFixture::TearDown();
        // Put back last, after the base has taken the scene down with the test's device still
        // installed.
        SetGfxDevice(m_PreviousDevice);
    }

    Camera& MakeCamera(const char* name)
    {
        GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, kCameraComponents);
        Keep(&gameObject);
        Camera& camera = *gameObject.QueryComponent<Camera>();
        camera.SetAllowHDR(false);
        return camera;
    }
    // Both paths enter through this one call; what the settings name decides between the pipeline
    // and the built-in loops.
    void Render(Camera& camera)
    {
        camera.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
    }
    // The settings take the instance ID of the native object behind the script asset, and 0 stands
    // for none. m_Asset is dereferenced unchecked, so it must not be null here.
    void UseAsset() { m_Settings->SetCustomRenderPipeline(static_cast<::Object*>(m_Asset->GetCachedPtr())->GetInstanceID()); }

    GfxDeviceNull m_Device{kGfxRendererOpenGLES3};
    GfxDevice* m_PreviousDevice = nullptr;
    GraphicsSettings* m_Settings = nullptr;
    GraphicsSettings* m_PreviousSettings = nullptr;
    Ref<CountingPipelineAsset> m_Asset;
};

// The two counters tell the paths apart: s_PreRenders moves when the built-in loops run, s_Renders
// when the pipeline does. They go from 1 and 0 (unset) to 1 and 2 (two frames), 1 and 3 (after
// cleaning up) and 2 and 3 (unset again).
TEST_F(RenderPipelineScriptTest, ACameraRenderedAloneGoesToTheAssetsPipelineWhichIsMadeOnceAndKept)
{
    ASSERT_TRUE(m_Asset);
    Camera& camera = MakeCamera("Piped");
    ScriptCamera::onPreRender = System::Action<Ref<ScriptCamera>>::Static<&CountPreRender>();
    EXPECT_FALSE(ScriptableRenderContext::ShouldUseRenderPipeline()) << "unset: the built-in loops";
    Render(camera);
    EXPECT_EQ(s_PreRenders, 1);
    EXPECT_EQ(CountingPipeline::s_Renders, 0);

    UseAsset();
    ASSERT_TRUE(ScriptableRenderContext::ShouldUseRenderPipeline());
    // The camera is given the address of this local and outlives it, so RemoveAllCommandBuffers
    // has to run before the test returns.
    RenderingCommandBuffer last;
    camera.AddCommandBuffer(kCameraEventAfterEverything, &last);
    for (int frame = 1; frame <= 2; ++frame)
    {
        Render(camera);
        EXPECT_EQ(CountingPipeline::s_Renders, frame);
        EXPECT_EQ(last.GetExecutionCount(), static_cast<uint32_t>(frame)) << "the camera's last event still runs";
    }
    EXPECT_EQ(CountingPipelineAsset::s_Created, 1);
    // A camera rendered alone still arrives in an array, of length 1; a null array would have been
    // recorded as -1.
    EXPECT_EQ(CountingPipeline::s_LastCameraCount, 1);
    EXPECT_NE(CountingPipeline::s_LastContext, nullptr);
    EXPECT_EQ(s_PreRenders, 1) << "the built-in loops stayed out";
    EXPECT_FALSE(ScriptableRenderContext::IsInsideRenderPipeline());

    // Cleaning up disposes of the pipeline: the next call makes another.
    Ref<QuarnEngine::Rendering::RenderPipeline> first = QuarnEngine::Rendering::RenderPipelineManager::get_currentPipeline();
    // The reference taken above keeps the first pipeline reachable, so it can still be asked
    // whether it was disposed after the manager has let go of it.
    QuarnEngine::Rendering::RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_TRUE(first->get_disposed());
    Render(camera);
    EXPECT_EQ(CountingPipelineAsset::s_Created, 2);

    m_Settings->SetCustomRenderPipeline(0);
    Render(camera);
    EXPECT_EQ(CountingPipeline::s_Renders, 3);
    EXPECT_EQ(s_PreRenders, 2);
    camera.RemoveAllCommandBuffers();
}

// Each round gives two pipeline calls: the outer one, which clears the flag and renders the inner
// camera, and the nested one, which finds the flag cleared and stops there. The count is 2 after
// the first round and 4 after the second.
TEST_F(RenderPipelineScriptTest, RenderingACameraFromInsideThePipelineIsReportedOnceAndStillRendered)
{
    Camera& outer = MakeCamera("Outer");
    Camera& inner = MakeCamera("Inner");
    CountingPipeline::s_Inner = WrapperOf<ScriptCamera>(&inner);
    UseAsset();
    m_Log.Clear();
    for (int round = 1; round <= 2; ++round)
    {
        // The pipeline clears this flag before its nested call, so it has to be set anew for each
        // round.
        CountingPipeline::s_RenderFromInside = true;
        Render(outer);
        EXPECT_EQ(CountingPipeline::s_Renders, 2 * round) << "the nested call reaches the pipeline too";
        EXPECT_FALSE(ScriptableRenderContext::IsInsideRenderPipeline());
    }
    // One entry over both rounds, though each of them rendered recursively.
    EXPECT_EQ(CountContaining(m_Log, "Recursive rendering is not supported in SRP"), 1u);
}

TEST_F(RenderPipelineScriptTest, DefaultMaterialsComeFromTheAssetsGettersAndAreNullWithoutThem)
{
    for (int32_t kind = 0; kind < kRenderPipelineMaterialKindCount; ++kind)
        EXPECT_EQ(GetRenderPipelineDefaultMaterial(kind), nullptr) << "no asset: " << kind;
    ::Material* material = ::Material::CreateMaterial("Pipeline Default", nullptr);
    Keep(material);
    CountingPipelineAsset::s_DefaultMaterial =
        Ref<QuarnEngine::Material>::FromObject(GetOrCreateScriptingWrapper(material));
    UseAsset();
    struct Case
    {
        int32_t kind;
        ::Material* expected;
    };
    // Only kind 0 has a material behind it here; the others must answer null without failing,
    // among them -1, which lies below the first kind.
    const Case cases[] = {{0, material}, {4, nullptr} /* the class has no such getter */, {7, nullptr}, {8, nullptr}, {-1, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(GetRenderPipelineDefaultMaterial(c.kind), c.expected) << c.kind;
    EXPECT_EQ(GetRenderPipelineDefaultMaterialID(0), material->GetInstanceID());
    // The name depends on the kind alone: the counting asset itself declares no getter called
    // this.
    EXPECT_STREQ(GetRenderPipelineMaterialGetter(6), "get_defaultUIETC1SupportedMaterial");
    // The getter is still found but returns null, which is another path than kind 4, where there
    // is no getter to call.
    CountingPipelineAsset::s_DefaultMaterial = nullptr;
    EXPECT_EQ(GetRenderPipelineDefaultMaterial(0), nullptr) << "a null answer";
}
// The start-up installed the asset's getters as the graphics settings' source: the default sprite
// material is the pipeline's 2D material while the asset set supplies one, the stored built-in one
// without an asset or when the asset answers none.
TEST_F(RenderPipelineScriptTest, AfterStartUpTheSettingsAnswerThePipelines2DMaterialAndTheStoredOneWithout)
{
    ::Material* builtin = ::Material::CreateMaterial("Sprites-Default", nullptr);
    ::Material* pipeline = ::Material::CreateMaterial("Pipeline 2D", nullptr);
    Keep(builtin);
    Keep(pipeline);
    m_Settings->SetStoredDefaultSpriteMaterial(builtin->GetInstanceID());
    CountingPipelineAsset::s_Default2DMaterial =
        Ref<QuarnEngine::Material>::FromObject(GetOrCreateScriptingWrapper(pipeline));
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(), builtin->GetInstanceID()) << "no asset set";
    UseAsset();
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(), pipeline->GetInstanceID());
    // With true the answer is 0 even though both a stored and a pipeline material are available at
    // this point.
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(true), 0) << "none requested";
    CountingPipelineAsset::s_Default2DMaterial = nullptr;
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(), builtin->GetInstanceID()) << "the asset answers none";
    // The 2D material is supplied again before the asset is unset, so the stored answer below can
    // only come from the missing asset and not from an empty getter.
    CountingPipelineAsset::s_Default2DMaterial =
        Ref<QuarnEngine::Material>::FromObject(GetOrCreateScriptingWrapper(pipeline));
    m_Settings->SetCustomRenderPipeline(0);
    EXPECT_EQ(m_Settings->GetDefaultSpriteMaterial(), builtin->GetInstanceID()) << "the asset unset";
}
} // namespace RenderPipelineScriptTests
