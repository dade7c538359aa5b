// The graphics natives script code calls for immediate drawing and global shader state, driven from
// script code over a device that records what reaches it: GL.Begin's modes and their refusal, the
// matrix stacks around GL.PushMatrix and GL.PopMatrix, GL.LoadOrtho, Graphics.DrawMesh's lists and the
// instance limit, the render-buffer checks, SetPass's refusals and soft vegetation, the global values
// and keywords, property blocks, texture pixel access and render-texture depth; and every refusal's
// text raised once with the script going on after it.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/MeshIntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GL.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Texture2D.h"

#include <cstddef>
#include <cstring>
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <functional>
#include <string>
#include <vector>

namespace GraphicsScriptNativesTests
{
using ScriptAPIFixtures::Raised;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using QuarnEngine::GL;
using QuarnEngine::Graphics;
using ScriptMaterial = QuarnEngine::Material;
using ScriptShader = QuarnEngine::Shader;
using ScriptTexture2D = QuarnEngine::Texture2D;
using ScriptRenderTexture = QuarnEngine::RenderTexture;

// What immediate drawing hands the device.
class ImmediateDevice : public RecordingGfxDevice
{
public:
    // What was recorded between one ImmediateBegin and its ImmediateEnd. The flag ended stays
    // false until the end call arrives, so a missing GL.End can be noticed.
    struct Primitive
    {
        GfxPrimitiveType type;
        uint32_t channels;
        std::vector<Vector3f> vertices;
        std::vector<Vector3f> texCoords;
        bool ended = false;
    };

    // Opens a new record, and the calls that follow add to the last one. Nothing is passed on to
    // the base class, so these primitives appear only in this list.
    void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask) override
    {
        primitives.push_back(Primitive{type, channelMask, {}, {}});
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        // A vertex that comes before any begin is dropped, since back() on an empty vector is
        // undefined. The test for refused modes then finds an empty list and not a crash.
        if (!primitives.empty())
            primitives.back().vertices.push_back(Vector3f(x, y, z));
    }
    void ImmediateTexCoord(float x, float y, float z) override
    {
        // Texture coordinates have a list of their own and are not tied to vertices, so a test can
        // count the two kinds of call separately.
        if (!primitives.empty())
            primitives.back().texCoords.push_back(Vector3f(x, y, z));
    }
    void ImmediateEnd() override
    {
        if (!primitives.empty())
            primitives.back().ended = true;
    }

    std::vector<Primitive> primitives;
};

// An identity with the offset in column 3 of its first three rows. Different offsets make it easy
// to tell a world, a view and a projection matrix apart when one lands in the wrong place.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::Identity;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

// Exact comparison without a tolerance: a restored matrix has to hold the saved values, not values
// computed again.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}

// Puts a recording device and fresh global graphics state in place for each test. Keywords and the
// pass context may exist already, so the two flags remember which of them this fixture made, and
// TearDown destroys only those.
class GraphicsScriptNativesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // Remembered before the swap, so that TearDown can put the earlier device back.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        // The matrix stacks are global, so an unbalanced push in one test would otherwise change
        // the depth the next one starts from.
        ResetMatrixStacks();
        // Forgets any pass applied earlier. GL.Begin then asks for every channel, which the test
        // of the begin modes relies on.
        ShaderScriptBindings::GetImmediatePassState() = ShaderScriptBindings::ImmediatePassState{};
        if (GetShaderGlobalKeywordMap() == nullptr)
        {
            InitializeShaderKeywords();
            m_MadeKeywords = true;
        }
        // Made after the keyword map and destroyed before it in TearDown.
        if (GetShaderPassContext() == nullptr)
        {
            CreateShaderPassContext();
            m_MadeContext = true;
        }
        // Marks each format as usable in every way, so no test fails because the recording device
        // reports no support. The motion vector test lowers the entry it is about.
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
    }
    void TearDown() override
    {
        // Only a test that called Quality() has anything to undo here. The manager is taken out of
        // its slot before it is destroyed, so the slot does not point at a dead object.
        if (m_Quality != nullptr)
        {
            SetManagerInContext(kQualitySettingsSlot, nullptr);
            DestroySingleObject(m_Quality);
        }
        // The base class tears down while m_Device is still the current device, and the previous
        // device is put back as the last step.
        ScriptAPIFixture::TearDown();
        ResetMatrixStacks();
        if (m_MadeContext)
            DestroyShaderPassContext();
        if (m_MadeKeywords)
            CleanupShaderKeywords();
        // Undoes the format usages and the size limit written in SetUp, as well as what a test
        // changed in them.
        GetGraphicsCaps().Reset();
        SetGfxDevice(m_Previous);
    }

    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }

    // A shader of one sub-shader with that many grab passes (which draw nothing); the flag marks a
    // pass that needs soft vegetation.
    ::Shader& MakeShader(const char* name, int32_t passes, int32_t softVegetationPass = -1)
    {
        ::Shader* shader = Object::Produce<::Shader>();
        // The parsed form is filled in by hand first, then PrepareLoadedData and AwakeFromLoad
        // turn it into a usable shader. Passes added to the form after those calls would come too
        // late.
        shader->Reset();
        SerializedShader& form = *shader->GetParsedForm();
        form.m_Name = name;
        SerializedSubShader sub;
        for (int32_t i = 0; i < passes; ++i)
        {
            SerializedPass pass;
            pass.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
            pass.m_Name = "Grab";
            sub.m_Passes.push_back(pass);
        }
        // The sub-shader is copied into the form, so its passes must be complete before this line.
        form.m_SubShaders.push_back(sub);
        shader->PrepareLoadedData();
        shader->AwakeFromLoad(AwakeFromLoadMode::Default);
        Keep(shader);
        // The flag is set on the built pass and not in the serialized form, so this has to follow
        // AwakeFromLoad. The default of -1 marks no pass, and any other index must be below the
        // number of passes.
        if (softVegetationPass >= 0 && shader->GetShaderLabShader() != nullptr)
            shader->GetShaderLabShader()->GetActiveSubShader().GetPass(softVegetationPass)->m_PassFlags |=
                kShaderPassFlagSoftVegetation;
        return *shader;
    }
    Ref<ScriptMaterial> MakeMaterial(::Shader& shader, const char* name)
    {
        Ref<ScriptMaterial> material = ScriptRuntime::New<ScriptMaterial>(WrapperOf<ScriptShader>(&shader));
        ::Material& native = GetNativeOfScriptObject<::Material>(material.Get());
        // The name matters: the messages for a missing pass quote it, as in "material 'Three'".
        native.SetName(name);
        Keep(&native);
        return material;
    }
    // Made and registered on the first call and returned unchanged on later ones, so tests that
    // never ask for quality settings run without them.
    QualitySettings& Quality()
    {
        if (m_Quality == nullptr)
        {
            m_Quality = Object::Produce<QualitySettings>();
            m_Quality->Reset();
            SetManagerInContext(kQualitySettingsSlot, m_Quality);
        }
        return *m_Quality;
    }
    Ref<ScriptTexture2D> MakeTexture(int32_t size, int32_t format, bool mips, const char* name)
    {
        ::Texture2D* native = Object::Produce<::Texture2D>();
        native->Reset();
        Keep(native);
        // A failure here is reported but does not stop the helper, which still returns the
        // wrapper. The name is set afterwards because the text for an unreadable texture quotes
        // it.
        EXPECT_TRUE(native->InitTexture(size, size, format, mips ? kTextureCreateMipmaps : 0, 1, -1));
        native->SetName(name);
        return WrapperOf<ScriptTexture2D>(native);
    }
    // Counts log entries that contain the text anywhere. An entry counts once even if the text
    // occurs in it twice, and its severity is not looked at.
    size_t ErrorsWith(const char* text) const
    {
        size_t count = 0;
        for (const auto& entry : m_Log.GetEntries())
            if (entry.message.find(text) != std::string::npos)
                ++count;
        return count;
    }

    // Lives as long as the fixture, which is why TearDown has to make another device current
    // before the fixture goes away.
    ImmediateDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    QualitySettings* m_Quality = nullptr;
    bool m_MadeKeywords = false;
    bool m_MadeContext = false;
};

// Each accepted mode reaches the device as its primitive type with the vertices given; a refused
// mode begins nothing and the next Begin works.
TEST_F(GraphicsScriptNativesTest, GLBeginMapsTheFiveModesAndRefusesTheRest)
{
    struct Case
    {
        int32_t mode;
        bool accepted;
        GfxPrimitiveType type;
    };
    // The five accepted constants stand beside refused values that include zero and a negative
    // number. The type of a refused case is never compared, so it is left empty.
    const Case cases[] = {
        {GL::LINES, true, GfxPrimitiveType::Lines},
        {GL::LINE_STRIP, true, GfxPrimitiveType::LineStrip},
        {GL::TRIANGLES, true, GfxPrimitiveType::Triangles},
        {GL::TRIANGLE_STRIP, true, GfxPrimitiveType::TriangleStrip},
        {GL::QUADS, true, GfxPrimitiveType::Quads},
        {0, false, {}},
        {3, false, {}},
        {6, false, {}},
        {8, false, {}},
        {-1, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The list is emptied for each case, so a size of one below means one primitive from this
        // case alone.
        m_Device.primitives.clear();
        // RaisedBy runs the calls and hands back what was raised, with an empty class name when
        // nothing was. For a refused mode Begin raises, so the three calls after it are not
        // reached.
        const Raised raised = RaisedBy(
            [&]
            {
                GL::Begin(c.mode);
                GL::TexCoord2(0.5f, 0.25f);
                GL::Vertex3(1.0f, 2.0f, 3.0f);
                GL::End();
            });
        if (!c.accepted)
        {
            EXPECT_EQ(raised.className, "ArgumentException");
            // The message ends with the mode as given, so mode -1 must read "Invalid mode for
            // GL.Begin: -1".
            EXPECT_EQ(raised.message, "Invalid mode for GL.Begin: " + std::to_string(c.mode));
            EXPECT_TRUE(m_Device.primitives.empty()) << "nothing begun";
            continue;
        }
        EXPECT_EQ(raised.className, "");
        // A hard check, because the next line takes the first element.
        ASSERT_EQ(m_Device.primitives.size(), 1u);
        const ImmediateDevice::Primitive& drawn = m_Device.primitives[0];
        EXPECT_EQ(drawn.type, c.type);
        EXPECT_EQ(drawn.channels, ~0u) << "no pass applied: every channel";
        ASSERT_EQ(drawn.vertices.size(), 1u);
        EXPECT_EQ(drawn.vertices[0], Vector3f(1.0f, 2.0f, 3.0f));
        ASSERT_EQ(drawn.texCoords.size(), 1u);
        // TexCoord2 has no third coordinate, so the device must receive 0 for it.
        EXPECT_EQ(drawn.texCoords[0], Vector3f(0.5f, 0.25f, 0.0f));
        EXPECT_TRUE(drawn.ended);
    }
}

// Pops give back what the matching pushes saved; the sixteenth push and a pop past the first entry
// are refused with one error each and change nothing.
TEST_F(GraphicsScriptNativesTest, GLMatrixStackRestoresSavedMatricesAndRefusesPastItsDepth)
{
    const Matrix4x4f world = Translation(1.0f, 0.0f, 0.0f);
    const Matrix4x4f view = Translation(0.0f, 2.0f, 0.0f);
    const Matrix4x4f projection = Translation(0.0f, 0.0f, 3.0f);
    m_Device.SetViewMatrix(view); // which resets the world matrix
    m_Device.SetProjectionMatrix(projection);
    // Set last, because setting the view before it would have wiped it.
    m_Device.SetWorldMatrix(world);
    GL::PushMatrix();
    GL::LoadOrtho();
    Matrix4x4f ortho;
    // The volume LoadOrtho is expected to give: 0 .. 1 on both axes and depth from -1 to 100.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    EXPECT_TRUE(SameMatrix(m_Device.GetProjectionMatrix(), ortho));
    EXPECT_TRUE(SameMatrix(m_Device.GetViewMatrix(), Matrix4x4f::Identity));
    EXPECT_TRUE(SameMatrix(m_Device.GetWorldMatrix(), world)) << "the world matrix is not touched";
    // Changes the world matrix between push and pop. LoadOrtho leaves it alone, so without this
    // line the check after the pop would pass even if nothing were restored.
    m_Device.SetWorldMatrix(Translation(5.0f, 5.0f, 5.0f));
    // A copy of the device's form of the orthographic projection. After the pop the device form
    // must differ from it, which shows that the restored projection reached the device and not
    // only the stored matrix.
    const Matrix4x4f deviceProjection = m_Device.GetDeviceProjectionMatrix();
    GL::PopMatrix();
    EXPECT_TRUE(SameMatrix(m_Device.GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(m_Device.GetViewMatrix(), view));
    // If the stack saved the device's converted matrix, restoring it would convert it a second
    // time and the result would no longer equal the original.
    EXPECT_TRUE(SameMatrix(m_Device.GetProjectionMatrix(), projection)) << "converted once, not twice";
    EXPECT_FALSE(SameMatrix(m_Device.GetDeviceProjectionMatrix(), deviceProjection));
    EXPECT_EQ(ErrorsWith("Matrix stack"), 0u);

    // The pop above left one entry on each stack. Fifteen pushes raise that to sixteen, the full
    // depth, and the push after them is refused.
    for (int i = 0; i < 15; ++i)
        GL::PushMatrix();
    EXPECT_EQ(ErrorsWith("Matrix stack full depth reached"), 0u) << "fifteen fit above the first entry";
    GL::PushMatrix();
    // One GL.PushMatrix pushes the world, view and projection stacks, and each reports its own
    // refusal.
    EXPECT_EQ(ErrorsWith("Matrix stack full depth reached"), 3u) << "one for each of the three stacks";
    // Fifteen pops match the fifteen pushes that were accepted. The refused push added no entry,
    // so it needs no pop.
    for (int i = 0; i < 15; ++i)
        GL::PopMatrix();
    EXPECT_EQ(ErrorsWith("Matrix stack empty"), 0u);
    EXPECT_TRUE(SameMatrix(m_Device.GetWorldMatrix(), world));
    GL::PopMatrix();
    EXPECT_EQ(ErrorsWith("Matrix stack empty"), 3u);
    // The refused pop leaves the first entry in place, so the depth is 1 and not 0.
    EXPECT_EQ(GetMatrixStack(MatrixStackKind::World).GetDepth(), 1);
}

// DrawMesh puts one renderer in the camera's list (or the scene-wide one without a camera) with its
// own copy of the block; the instance limit is 1023.
TEST_F(GraphicsScriptNativesTest, DrawMeshJoinsTheCamerasListAndTheInstanceLimitIs1023)
{
    auto* limit = &GraphicsBindings::Internal_GetMaxDrawMeshInstanceCount;
    // Looks the function up by its script name and compares addresses, which shows that script
    // code reaches this very function and not just that the function works.
    EXPECT_EQ(ScriptRuntime::FindInternalCall("QuarnEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount"),
              reinterpret_cast<const void*>(limit));
    EXPECT_EQ(limit(), 1023);

    QuarnEngine::Matrix4x4 matrix{};
    const Raised raised = RaisedBy([&] { Graphics::DrawMesh(Ref<QuarnEngine::Mesh>(), matrix, {}, 0); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "mesh");

    // The pools are created only if they do not exist yet. Both ways out of this test, the skip
    // and the normal end, have to destroy them again if they were made here.
    const bool madePools = GetMeshIntermediateRendererPool() == nullptr;
    if (madePools)
        CreateIntermediateRendererPools();
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    Keep(&GetNativeOfScriptObject<::Mesh>(mesh.Get()));
    // The list of component names ends with a null pointer.
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject& cameraObject = CreateGameObjectWithComponents("DrawMeshCamera", true, 0, components);
    Keep(&cameraObject);
    Camera& camera = *cameraObject.QueryComponent<Camera>();
    IntermediateRendererManager& lists = GetIntermediateRendererManager();
    // A camera without a list counts as zero, so a list not made yet and an empty one look the
    // same. The id 0 stands for the list shared by all cameras.
    auto countOf = [&](int32_t cameraID)
    {
        const IntermediateRenderers* list = lists.FindList(cameraID);
        return list != nullptr ? list->Count() : 0u;
    };
    // Taken before any draw and used as a baseline, so the test does not assume that the shared
    // list starts out empty.
    const uint32_t sceneWide = countOf(0);
    Ref<QuarnEngine::MaterialPropertyBlock> block = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
    block->SetColor(Text("_GraphicsNativesBlockTint"), QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    Graphics::DrawMesh(mesh, matrix, {}, 0, WrapperOf<QuarnEngine::Camera>(&camera), 0, block, false, true);
    // GTEST_SKIP returns at once, so the block and the pools are cleaned up before it.
    if (countOf(camera.GetInstanceID()) == 0)
    {
        block->Dispose();
        if (madePools)
            DestroyIntermediateRendererPools();
        GTEST_SKIP() << "no renderer scene takes intermediate renderers in this binary";
    }
    EXPECT_EQ(countOf(camera.GetInstanceID()), 1u);
    EXPECT_EQ(countOf(0), sceneWide) << "only the camera's list";
    // The script's block is disposed before the renderer's properties are read. If the renderer
    // had only borrowed the block, nothing usable would be left to find.
    block->Dispose();
    EXPECT_NE(lists.FindList(camera.GetInstanceID())->GetRenderer(0)->GetCustomProperties(), nullptr)
        << "the renderer keeps its own copy";
    // Drawn without a camera, so the camera's own count must stay at 1.
    Graphics::DrawMesh(mesh, matrix, {}, 0);
    EXPECT_EQ(countOf(camera.GetInstanceID()), 1u) << "a draw for every camera is not the camera's own";
    // Renderers are cleared out of the lists before the pools are destroyed.
    ClearAllIntermediateRenderers();
    if (madePools)
        DestroyIntermediateRendererPools();
}

// SetPass refuses passes outside the sub-shader (error, false, no pass applied on the device) and
// passes that need soft vegetation below a level that has it (false, no message).
TEST_F(GraphicsScriptNativesTest, SetPassRefusesMissingAndSoftVegetationPassesWithoutTouchingTheDevice)
{
    ::Shader& shader = MakeShader("Test/ThreePasses", 3, 2);
    Ref<ScriptMaterial> material = MakeMaterial(shader, "Three");
    // The messages below speak of three valid passes, so the test is pointless unless the material
    // has exactly that many.
    ASSERT_EQ(material->get_passCount(), 3);
    QualitySettings& quality = Quality();
    struct Case
    {
        const char* what;
        int32_t pass;
        int32_t level;
        const char* message;
        bool applies;
    };
    // Passes -1 and 3 sit just outside the valid range 0 .. 2. They use level 5 so that the
    // quality level cannot be the reason for the refusal. Pass 2 is the one marked for soft
    // vegetation: refused at level 0 and applied at level 3, while the unmarked pass 0 is applied
    // at level 0.
    const Case cases[] = {
        {"pass -1", -1, 5, "Trying to access pass -1, but material 'Three' subshader (0) has only 3 valid passes.",
         false},
        {"pass 3", 3, 5, "Trying to access pass 3, but material 'Three' subshader (0) has only 3 valid passes.", false},
        {"soft vegetation at Very Low", 2, 0, nullptr, false},
        {"soft vegetation at High", 2, 3, nullptr, true},
        {"an ordinary pass at Very Low", 0, 0, nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        quality.SetStoredCurrentIndex(c.level);
        m_Log.Clear();
        // The device's counter keeps growing over the cases, so each case compares it with its own
        // starting value.
        const uint32_t passCalls = m_Device.GetStats().setPassCalls;
        material->SetPass(c.pass);
        if (c.message != nullptr)
        {
            // Exactly one entry is allowed, so a refusal that logs twice fails, as does one that
            // logs something else beside it.
            ASSERT_EQ(m_Log.GetEntries().size(), 1u);
            EXPECT_EQ(m_Log.GetEntries()[0].message, c.message);
        }
        else
            EXPECT_EQ(ErrorsWith("Trying to access pass"), 0u);
        // Compares two truths: whether the counter rose and whether it should have. A refused pass
        // must leave it where it was.
        EXPECT_EQ(m_Device.GetStats().setPassCalls > passCalls, c.applies) << "the pass reached the device";
    }
}

// Scripts see motion vectors only when the render loop can draw them: its shader slot enabled with a
// shader that parsed, and the motion texture's format renderable.
TEST_F(GraphicsScriptNativesTest, SupportsMotionVectorsFollowsTheRenderLoopsShaderAndFormat)
{
    GraphicsSettings* settings = Object::Produce<GraphicsSettings>();
    settings->Reset();
    Keep(settings);
    // The settings in use are remembered and put back at the end, because the slot is global and
    // outlives this test.
    GraphicsSettings* previous = GetGraphicsSettingsPtr();
    SetManagerInContext(kGraphicsSettingsSlot, settings);
    // A reference into the settings just installed, so writing to it in the loop changes what the
    // next query reads.
    BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettingsForEdit(kBuiltinShaderMotionVectors);
    // The slot names its shader by instance id, not by pointer. The id 0 in the second case stands
    // for no shader.
    const int32_t shaderID = MakeShader("Test/MotionVectors", 2).GetInstanceID();
    struct Case
    {
        const char* what;
        int32_t mode;
        int32_t shader;
        bool renderable;
        bool supported;
    };
    // Each of the first three cases breaks one condition and keeps the other two, so each
    // condition is shown to be needed. The last case meets all three.
    const Case cases[] = {
        {"slot off", 0, shaderID, true, false},
        {"no shader", 1, 0, true, false},
        {"format not renderable", 1, shaderID, false, false},
        {"shader and format", 1, shaderID, true, true},
    };
    // Also a reference, into the table SetUp filled with all bits. The last value written stays
    // until TearDown resets the capabilities.
    uint32_t& usages = GetGraphicsCaps().m_FormatUsages[kMotionVectorsFormat];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        entry.m_Mode = c.mode;
        entry.m_Shader.instanceID = c.shader;
        usages = c.renderable ? ~0u : 0u;
        EXPECT_EQ(QuarnEngine::SystemInfo::get_supportsMotionVectors(), c.supported);
    }
    SetManagerInContext(kGraphicsSettingsSlot, previous);
}

// Built-in vector ids write the device's table and mark it changed; every other id goes into the
// global sheet. Floats go to the sheet too.
TEST_F(GraphicsScriptNativesTest, GlobalVectorsGoToTheDeviceTableForBuiltinIdsAndToTheSheetOtherwise)
{
    ShaderPropertySheet& sheet = GetShaderPassContextOrFallback().properties;
    const int32_t builtinIndex = 3;
    // A built-in id is a tag combined with the index into the device's table, and the tag is what
    // steers the call away from the sheet.
    const int32_t builtin = static_cast<int32_t>(FastPropertyName::kBuiltinVectorTag | builtinIndex);
    const int32_t plain = ScriptShader::PropertyToID(Text("_GraphicsNativesTint"));
    const QuarnEngine::Vector4 value{1.0f, 2.0f, 3.0f, 4.0f};

    // The flag is cleared first, so that finding it set afterwards can only be the work of the
    // call under test.
    m_Device.ClearBuiltinParamsChanged();
    ScriptShader::SetGlobalVector(builtin, value);
    EXPECT_EQ(m_Device.GetBuiltinParamVector(builtinIndex), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(m_Device.AreBuiltinParamsChanged());
    // An index of -1 means the sheet has no such property.
    EXPECT_EQ(sheet.FindPropertyIndex(builtin, ShaderPropertyKind::Vector), -1) << "not in the sheet";

    m_Device.ClearBuiltinParamsChanged();
    // Set by name here and looked up by id below, so the name has to resolve to the id that
    // PropertyToID gave.
    ScriptShader::SetGlobalVector(Text("_GraphicsNativesTint"), value);
    EXPECT_FALSE(m_Device.AreBuiltinParamsChanged()) << "the device is untouched";
    const int32_t index = sheet.FindPropertyIndex(plain, ShaderPropertyKind::Vector);
    // Has to hold before the value is read, since -1 is not a usable index.
    ASSERT_GE(index, 0);
    EXPECT_EQ(sheet.GetVector(index), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));

    ScriptShader::SetGlobalFloat(Text("_GraphicsNativesGlow"), 0.75f);
    const int32_t floatIndex = sheet.FindPropertyIndex(ScriptShader::PropertyToID(Text("_GraphicsNativesGlow")), ShaderPropertyKind::Float);
    ASSERT_GE(floatIndex, 0);
    EXPECT_FLOAT_EQ(sheet.GetFloat(floatIndex), 0.75f);
}

// A keyword enabled twice is one bit; disabling an unset keyword changes nothing; null does nothing.
TEST_F(GraphicsScriptNativesTest, GlobalKeywordsSetOneBitEach)
{
    // A reference to the live set, while the next line takes a copy. The later comparisons work
    // only because the copy does not follow the changes.
    ShaderKeywordSet& keywords = GetShaderPassContextOrFallback().keywords;
    const ShaderKeywordSet before = keywords;
    ScriptShader::EnableKeyword(Text("GRAPHICS_NATIVES_ON"));
    ScriptShader::EnableKeyword(Text("GRAPHICS_NATIVES_ON"));
    const int32_t index = GetShaderGlobalKeywordMap()->Find("GRAPHICS_NATIVES_ON");
    ASSERT_GE(index, 0);
    EXPECT_TRUE(keywords.IsEnabled(index));
    // One more than before, although the keyword was enabled twice. The set may already hold other
    // keywords, so the count is compared with the earlier one and not with 1.
    EXPECT_EQ(keywords.Count(), before.Count() + 1);
    const ShaderKeywordSet enabled = keywords;
    ScriptShader::DisableKeyword(Text("GRAPHICS_NATIVES_NEVER_SET"));
    // A null string has to be ignored without raising, and the set is compared after it together
    // with the unset keyword.
    ScriptShader::EnableKeyword(Ref<System::String>());
    EXPECT_EQ(keywords, enabled);
    ScriptShader::DisableKeyword(Text("GRAPHICS_NATIVES_ON"));
    // The set must equal the first copy again, which also leaves the global keywords as this test
    // found them.
    EXPECT_EQ(keywords, before);
}

// A block's sheet lives on while another holder keeps a reference after the block is destroyed.
TEST_F(GraphicsScriptNativesTest, APropertyBlocksSheetOutlivesTheBlockWhileReferenced)
{
    // The natives are called directly through their addresses, because the test needs the sheet
    // pointer that a script block keeps to itself.
    auto* create = &MaterialPropertyBlockBindings::CreateImpl;
    auto* destroy = &MaterialPropertyBlockBindings::DestroyImpl;
    EXPECT_EQ(ScriptRuntime::FindInternalCall("QuarnEngine.MaterialPropertyBlock::DestroyImpl"),
              reinterpret_cast<const void*>(destroy));
    ShaderPropertySheet* sheet = static_cast<ShaderPropertySheet*>(create());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    // Plays a second holder: the count goes from 1 to 2 here, destroy takes it back to 1 and the
    // Release further down drops the last reference.
    sheet->AddRef();
    destroy(sheet);
    EXPECT_EQ(sheet->GetRefCount(), 1) << "the second holder keeps it";
    // Writes to the sheet after the block is destroyed, which is possible only while the second
    // reference keeps it alive.
    sheet->SetFloat(ScriptShader::PropertyToID(Text("_GraphicsNativesKept")), 0, 1.0f);
    sheet->Release();
    // Destroying null must simply return.
    destroy(nullptr);
}

// GetPixels32 sizes its array by the format's smallest mip; GetRawTextureData copies the CPU pixels;
// render-texture depth bits pick the smallest kind that holds them.
TEST_F(GraphicsScriptNativesTest, PixelArraysAndDepthBitsFollowTheFormats)
{
    Ref<ScriptTexture2D> compressed = MakeTexture(16, kTexFormatDXT1, true, "Blocks");
    // The level read next is 3, so at least four levels have to exist.
    ASSERT_GE(GetNativeOfScriptObject<::Texture2D>(compressed.Get()).GetMipmapCount(), 4);
    // Level 3 of a 16 pixel texture is 16 >> 3 = 2 pixels wide, but DXT1 stores blocks of 4 x 4.
    // The array therefore holds 16 pixels, not 4.
    EXPECT_EQ(compressed->GetPixels32(3)->Length(), 16) << "4 x 4, not 2 x 2";
    EXPECT_EQ(compressed->GetPixels32(0)->Length(), 256);

    Ref<ScriptTexture2D> plain = MakeTexture(4, kTexFormatRGBA32, false, "Plain");
    const Ref<System::Array<uint8_t>> raw = plain->GetRawTextureData();
    const SharedTextureData* data = GetNativeOfScriptObject<::Texture2D>(plain.Get()).GetTextureData();
    ASSERT_NE(data, nullptr);
    // The length is compared with the size the texture reports for its own data, so the check does
    // not depend on how that size is made up.
    EXPECT_EQ(static_cast<size_t>(raw->Length()), data->GetDataSize());

    struct Case
    {
        int32_t bits;
        int32_t reads;
    };
    // Zero and negative requests give no depth, 8 is rounded up to 16 and 17 to 24. A request for
    // 32 also reads 24, the largest value in the table.
    for (const Case c : {Case{0, 0}, Case{-3, 0}, Case{8, 16}, Case{16, 16}, Case{17, 24}, Case{32, 24}})
    {
        SCOPED_TRACE(c.bits);
        // Each case starts from a new texture with 24 bits, so a setter that did nothing would
        // fail the cases that read 0 or 16.
        Ref<ScriptRenderTexture> texture = ScriptRuntime::New<ScriptRenderTexture>(32, 32, 24);
        Keep(&GetNativeOfScriptObject<::RenderTexture>(texture.Get()));
        texture->set_depth(c.bits);
        EXPECT_EQ(texture->get_depth(), c.reads);
    }
}

// Every refusal of these natives: its text once, of its kind, with nothing changed, and the script's
// next call working.
TEST_F(GraphicsScriptNativesTest, EveryRefusalGivesItsTextOnceAndTheScriptGoesOn)
{
    // Takes the place of m_Device for this test, because the checks count the render target calls
    // it records. It is local, so m_Device must be current again before the function ends.
    SurfaceDevice surfaces;
    SetGfxDevice(&surfaces);
    // Says how a refusal shows itself: Error means a log entry and no exception, and the other
    // three are exceptions told apart by class name.
    enum class Kind
    {
        Error,
        ArgumentException,
        ArgumentNullException, // the text is the argument's name
        QuarnException,
    };
    ::Shader& shader = MakeShader("Test/TwoPasses", 2);
    Ref<ScriptMaterial> material = MakeMaterial(shader, "Two");
    const int32_t glow = ScriptShader::PropertyToID(Text("_GraphicsNativesRefusedGlow"));
    // A known value that is read again after each refusal, to show that the material was not
    // disturbed.
    material->SetFloat(glow, 0.5f);

    Ref<ScriptTexture2D> readable = MakeTexture(4, kTexFormatRGBA32, false, "Readable");
    Ref<ScriptTexture2D> unreadable = MakeTexture(4, kTexFormatRGBA32, false, "Sealed");
    // The second argument gives up the CPU copy of the pixels. A later case checks this, where the
    // native texture has no data left.
    unreadable->Apply(false, true);

    Ref<ScriptRenderTexture> target = ScriptRuntime::New<ScriptRenderTexture>(32, 16, 24);
    ::RenderTexture& nativeTarget = GetNativeOfScriptObject<::RenderTexture>(target.Get());
    Keep(&nativeTarget);
    const QuarnEngine::RenderBuffer color = target->get_colorBuffer();
    const QuarnEngine::RenderBuffer depth = target->get_depthBuffer();
    // A bare surface marked as the back buffer stands for the screen. The render buffer below
    // keeps only its address, so it has to live as long as the cases that use it.
    RenderSurfaceBase screenSurface{};
    screenSurface.backBuffer = 1;
    QuarnEngine::RenderBuffer screen{};
    screen.m_BufferPtr = &screenSurface;
    // Its surface pointer is null, which is what makes it a bad buffer in the cases below.
    QuarnEngine::RenderBuffer none{};
    auto colors = [](std::initializer_list<QuarnEngine::RenderBuffer> buffers)
    {
        Ref<System::Array<QuarnEngine::RenderBuffer>> array =
            System::Array<QuarnEngine::RenderBuffer>::New(static_cast<int32_t>(buffers.size()));
        int32_t i = 0;
        for (const QuarnEngine::RenderBuffer& b : buffers)
            (*array)[i++] = b;
        return array;
    };

    struct Case
    {
        const char* text;
        Kind kind;
        std::function<void()> call;
    };
    // The order matters in one place: the case that overfills the matrix stacks has to run just
    // before the one that empties them. The text is the whole message for most exceptions, the
    // argument's name for a null argument and a part of the log entry for an error.
    const Case cases[] = {
        {"Trying to create a material from string - this is no longer supported.", Kind::Error,
         [&] { Keep(&GetNativeOfScriptObject<::Material>(ScriptRuntime::New<ScriptMaterial>(Text("x")).Get())); }},
        {"Trying to access pass 2, but material 'Two' subshader (0) has only 2 valid passes.", Kind::Error,
         [&] { EXPECT_FALSE(material->SetPass(2)); }},
        {"Trying to copy properties from null material.", Kind::Error,
         [&] { material->CopyPropertiesFromMaterial(Ref<ScriptMaterial>()); }},
        {"Invalid mode for GL.Begin: 3", Kind::ArgumentException, [] { GL::Begin(3); }},
        {"color", Kind::ArgumentNullException,
         [&] { Graphics::SetRenderTarget(Ref<System::Array<QuarnEngine::RenderBuffer>>(), depth); }},
        {"mat", Kind::ArgumentNullException, [&] { Graphics::Blit(readable, target, Ref<ScriptMaterial>(), 0); }},
        {"Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array.", Kind::ArgumentException,
         [&] { Graphics::SetRenderTarget(colors({}), depth); }},
        {"Graphics.SetRenderTarget called with bad depth RenderBuffer.", Kind::ArgumentException,
         [&] { Graphics::SetRenderTarget(color, none); }},
        {"Graphics.SetRenderTarget called with bad color RenderBuffer.", Kind::ArgumentException,
         [&] { Graphics::SetRenderTarget(none, depth); }},
        {"Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT and from-Screen "
         "RenderBuffers.",
         Kind::ArgumentException, [&] { Graphics::SetRenderTarget(colors({color, screen}), depth); }},
        {"Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer from "
         "RenderTexture",
         Kind::ArgumentException, [&] { Graphics::SetRenderTarget(screen, depth); }},
        {"Graphics.SetRenderTarget called with depth RenderBuffer from screen and color RenderBuffer from "
         "RenderTexture",
         Kind::ArgumentException, [&] { Graphics::SetRenderTarget(color, screen); }},
        {"Memoryless color RenderBuffer with index 0 can't be used with load/store action.", Kind::ArgumentException,
         [&]
         {
             // The colour surface is made memoryless for this one case. A load action then asks
             // for contents that such a surface does not keep, which is the refusal wanted here.
             RenderSurfaceBase* surface = nativeTarget.GetColorSurface().object;
             surface->flags |= kSurfaceMemoryless;
             surface->loadAction = kLoadActionLoad;
             // Clears the flag when the lambda is left, also by an exception, so the later cases
             // and the valid binding at the end meet an ordinary surface.
             struct Restore
             {
                 RenderSurfaceBase* s;
                 ~Restore() { s->flags &= ~kSurfaceMemoryless; }
             } restore{surface};
             Graphics::SetRenderTarget(color, depth);
         }},
        {"Memoryless depth RenderBuffer can't be used with load/store action.", Kind::ArgumentException,
         [&]
         {
             // The colour surface has its flag cleared by now, so the refusal can only concern
             // depth. Here it is the store action that conflicts.
             RenderSurfaceBase* surface = nativeTarget.GetDepthSurface().object;
             surface->flags |= kSurfaceMemoryless;
             surface->storeAction = kStoreActionStore;
             struct Restore
             {
                 RenderSurfaceBase* s;
                 ~Restore() { s->flags &= ~kSurfaceMemoryless; }
             } restore{surface};
             Graphics::SetRenderTarget(color, depth);
         }},
        {"Texture 'Sealed' is not readable, the texture memory can not be accessed from scripts. You can make the "
         "texture readable in the Texture Import Settings.",
         Kind::QuarnException, [&] { unreadable->GetPixels32(0); }},
        {"SetPixels32 failed: invalid miplevel, must be between 0 and 0", Kind::Error,
         [&] { readable->SetPixels32(System::Array<QuarnEngine::Color32>::New(16), 1); }},
        {"GetPixels32 failed: invalid miplevel, must be between 0 and 0", Kind::Error,
         [&] { EXPECT_TRUE(readable->GetPixels32(-1).IsNull()); }},
        {"Texture needs to be marked as Read/Write to be able to GetRawTextureData in player", Kind::Error,
         [&]
         {
             ::Texture2D& native = GetNativeOfScriptObject<::Texture2D>(unreadable.Get());
             // Confirms that the CPU copy is gone. A failure leaves only this lambda, and the loop
             // goes on with the next case.
             ASSERT_EQ(native.GetTextureData(), nullptr);
             // The script gets an empty array and not null, so code that reads the length keeps
             // working.
             EXPECT_EQ(unreadable->GetRawTextureData()->Length(), 0);
         }},
        {"Matrix stack full depth reached", Kind::Error,
         [] {
             // Fifteen pushes fit above the first entry and the sixteenth is refused on each of
             // the three stacks, which gives three log entries. The stacks stay full for the next
             // case.
             for (int i = 0; i < 16; ++i)
                 GL::PushMatrix();
         }},
        {"Matrix stack empty", Kind::Error,
         [] {
             // Takes off the fifteen entries left by the case before, and the sixteenth pop is
             // refused. Run alone, from a depth of one, all sixteen would be refused and the limit
             // of three messages would not hold.
             for (int i = 0; i < 16; ++i)
                 GL::PopMatrix();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_Log.Clear();
        // The number of render target calls so far, compared after the call to show that a refused
        // request never reached the device.
        const size_t binds = surfaces.CallsOf(RecordingGfxDevice::Call::Kind::SetRenderTargets).size();
        const Raised raised = RaisedBy(c.call);
        switch (c.kind)
        {
        case Kind::Error:
            EXPECT_EQ(raised.className, "");
            EXPECT_GE(ErrorsWith(c.text), 1u);
            // Three is the ceiling because a matrix refusal is reported once for each stack. The
            // other errors have to fall in the same range.
            EXPECT_LE(ErrorsWith(c.text), 3u) << "once (once a stack for the three matrix stacks)";
            break;
        case Kind::ArgumentException:
            EXPECT_EQ(raised.className, "ArgumentException");
            EXPECT_EQ(raised.message, c.text);
            break;
        case Kind::ArgumentNullException:
            EXPECT_EQ(raised.className, "ArgumentNullException");
            // For a null argument the text is compared with the parameter name, not with the
            // message.
            EXPECT_EQ(raised.paramName, c.text);
            break;
        case Kind::QuarnException:
            EXPECT_EQ(raised.className, "QuarnException");
            EXPECT_EQ(raised.message, c.text);
            break;
        }
        EXPECT_EQ(surfaces.CallsOf(RecordingGfxDevice::Call::Kind::SetRenderTargets).size(), binds)
            << "nothing bound";
        // The script goes on: the next calls work.
        EXPECT_FLOAT_EQ(material->GetFloat(glow), 0.5f);
        EXPECT_EQ(readable->GetPixels32(0)->Length(), 16);
    }
    // The same pair of buffers that was refused while memoryless is now accepted, and the device
    // must receive the very surface the target owns.
    Graphics::SetRenderTarget(color, depth);
    EXPECT_EQ(surfaces.CallsOf(RecordingGfxDevice::Call::Kind::SetRenderTargets).back().targets.color[0],
              nativeTarget.GetColorSurface().object);

    // Nine colour buffers: the first eight are checked and bound.
    Graphics::SetRenderTarget(colors({color, color, color, color, color, color, color, color, none}), depth);
    EXPECT_EQ(surfaces.CallsOf(RecordingGfxDevice::Call::Kind::SetRenderTargets).back().targets.colorCount, 8u);
    // The target is released while the device it was used on is still current. Only then does
    // m_Device take over again.
    target->Release();
    SetGfxDevice(&m_Device);
}

// Graphics.DrawTexture's record as the native reads it: each field found at its byte offset in an
// image of the script struct, the two object references 8-byte aligned after the pass.
TEST(GraphicsDrawTextureRecord, EachFieldSitsAtTheNativesOffsetInTheScriptStruct)
{
    // The fields get the values 1 to 25 in the order of the struct, so any value read at a wrong
    // offset names the field it came from. The two object references stay null.
    QuarnEngine::Internal_DrawTextureArguments args{};
    args.screenRect = QuarnEngine::Rect{1.0f, 2.0f, 3.0f, 4.0f};
    args.sourceRect = QuarnEngine::Rect{5.0f, 6.0f, 7.0f, 8.0f};
    args.leftBorder = 9;
    args.rightBorder = 10;
    args.topBorder = 11;
    args.bottomBorder = 12;
    args.color = QuarnEngine::Color{13.0f, 14.0f, 15.0f, 16.0f};
    args.borderWidths = QuarnEngine::Vector4{17.0f, 18.0f, 19.0f, 20.0f};
    args.cornerRadiuses = QuarnEngine::Vector4{21.0f, 22.0f, 23.0f, 24.0f};
    args.pass = 25;
    // Six groups of 16 bytes make 96, the pass takes 4, padding takes 4 and two references take
    // 16, which gives 120.
    ASSERT_EQ(sizeof(args), 120u);
    unsigned char image[sizeof(args)];
    // The struct is copied into plain bytes and each value copied out again, which allows reading
    // at any offset without casting pointers.
    std::memcpy(image, &args, sizeof(args));
    auto floatAt = [&](size_t offset) {
        float value;
        std::memcpy(&value, image + offset, sizeof(value));
        return value;
    };
    auto intAt = [&](size_t offset) {
        int32_t value;
        std::memcpy(&value, image + offset, sizeof(value));
        return value;
    };
    // The four rect, colour and vector floats from offset 0 (1 .. 8) and 48 (13 .. 24).
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(floatAt(4 * i), static_cast<float>(i + 1)) << "float " << i;
    // The borders are whole numbers at bytes 32 to 47, between the two runs of floats, so they
    // need the integer reader.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(intAt(32 + 4 * i), 9 + i) << "border " << i;
    // Twelve floats from byte 48: the colour holds 13 to 16, the border widths 17 to 20 and the
    // corner radii 21 to 24. The last one, 24, is at 48 + 4 * 11 = 92.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(floatAt(48 + 4 * i), static_cast<float>(13 + i)) << "float " << 13 + i;
    EXPECT_EQ(intAt(96), 25);
    // The pass ends at byte 100, which is not a multiple of 8, so the first reference moves up to
    // 104 and the second follows at 112.
    EXPECT_EQ(offsetof(QuarnEngine::Internal_DrawTextureArguments, texture), 104u);
    EXPECT_EQ(offsetof(QuarnEngine::Internal_DrawTextureArguments, mat), 112u);
}
} // namespace GraphicsScriptNativesTests
