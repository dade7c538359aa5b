// The depth, normals and motion-vector debug views and the motion view's arrow grid.
#include "Packages/PostProcessing/PostProcessingComponents.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Shader.h"

#include <limits>

namespace PostProcessing
{
namespace DebugViewsComponentCpp
{
namespace Names = ShaderNames;
using Mode = DebugViewsModel::Mode;
using QuarnEngine::FilterMode;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using QuarnEngine::Rendering::CommandBuffer;

// The debug shader's passes.
constexpr int32_t kDebugDepthPass = 0;
constexpr int32_t kDebugNormalsPass = 1;
constexpr int32_t kDebugSourcePass = 2;
constexpr int32_t kDebugMotionColorsPass = 3;
// Drawn with the arrow mesh through DrawMesh; the other debug passes are blits.
constexpr int32_t kDebugArrowsPass = 4;
// One arrow: a shaft and two barbs, as line segments.
constexpr int32_t kDebugArrowVertices = 6;
// Points are read in pairs: (0,0) to (0,1) is the shaft, and the two pairs that start at the tip
// (0,1) are the barbs. The tip is repeated because the index buffer simply counts upwards, so the
// order must be kept.
constexpr float kDebugArrow[kDebugArrowVertices][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {-1.0f, 1.0f},
                                             {0.0f, 1.0f}, {1.0f, 1.0f}};

} // namespace DebugViewsComponentCpp

using namespace DebugViewsComponentCpp;

// Builds one arrow per grid cell, so a grid of 113 by 64 takes 6 * 113 * 64 = 43392 vertices. It
// overwrites the mesh reference without destroying the old mesh, so Release has to be called
// first.
void DebugViewsComponent::ArrowArray::BuildMesh(int32_t columns, int32_t rows)
{
    const int32_t count = kDebugArrowVertices * columns * rows;
    Ref<System::Array<Vector3>> vertices = System::Array<Vector3>::New(count);
    Ref<System::Array<Vector2>> uvs = System::Array<Vector2>::New(count);
    Ref<System::Array<int32_t>> indices = System::Array<int32_t>::New(count);
    int32_t index = 0;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
        {
            // The centre of the cell: column 0 of 4 has u = 0.125. All six vertices of an arrow
            // share it, so the shader can look up a single motion value for the whole arrow.
            const Vector2 uv{(j + 0.5f) / columns, (i + 0.5f) / rows};
            for (const auto& corner : kDebugArrow)
            {
                (*vertices)[index] = Vector3{corner[0], corner[1], 0.0f};
                (*uvs)[index] = uv;
                (*indices)[index] = index;
                ++index;
            }
        }
    mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    mesh->set_hideFlags(QuarnEngine::HideFlags::DontSave);
    mesh->set_vertices(vertices);
    mesh->set_uv(uvs);
    mesh->SetIndices(indices, QuarnEngine::MeshTopology::Lines, 0);
    // Recorded so that PrepareArrows can tell whether the mesh still fits.
    columnCount = columns;
    rowCount = rows;
}

// The column and row counts are left as they were. A Release must therefore be followed by
// BuildMesh or by dropping the array; otherwise PrepareArrows would see matching counts and keep a
// null mesh.
void DebugViewsComponent::ArrowArray::Release()
{
    GraphicsUtils::Destroy(mesh);
    mesh = nullptr;
}

// A missing model counts as inactive. Just three modes are handled here; the ambient occlusion and
// log grading views are drawn by their own components.
bool DebugViewsComponent::get_active()
{
    const Ref<DebugViewsModel> debug = Model();
    return debug && (debug->IsModeActive(Mode::Depth) || debug->IsModeActive(Mode::Normals) ||
                     debug->IsModeActive(Mode::MotionVectors));
}

// Motion vectors are requested together with depth; the other two views each ask for a single
// texture.
QuarnEngine::DepthTextureMode DebugViewsComponent::GetCameraFlags()
{
    using Flags = QuarnEngine::DepthTextureMode;
    switch (Model()->get_settings().mode)
    {
    case Mode::Depth: return Flags::Depth;
    case Mode::Normals: return Flags::DepthNormals;
    case Mode::MotionVectors:
        return static_cast<Flags>(static_cast<int32_t>(Flags::Depth) | static_cast<int32_t>(Flags::MotionVectors));
    default: return Flags::None;
    }
}

// The motion view draws over the camera's image, so it has an event of its own, while depth and
// normals replace the image entirely.
int32_t DebugViewsComponent::GetCameraEvent()
{
    return Model()->IsModeActive(Mode::MotionVectors) ? CameraEvents::kBeforeImageEffects
                                                      : CameraEvents::kBeforeImageEffectsOpaque;
}

Ref<System::String> DebugViewsComponent::GetName()
{
    return Text(Names::kDebugViewsBuffer);
}

// Clears the material's keywords, then marks the G-buffer as the source when there is one. The
// context is interrupted at the end even if the mode draws nothing, so get_active must keep other
// modes out.
void DebugViewsComponent::PopulateCommandBuffer(Ref<CommandBuffer> cb)
{
    Ref<QuarnEngine::Material> material = MaterialOf(Names::kDebugViewsShader, true);
    if (context->get_isGBufferAvailable())
        material->EnableKeyword(Text(Names::kSourceGBuffer));
    switch (Model()->get_settings().mode)
    {
    case Mode::MotionVectors: MotionVectorsPass(cb, material); break;
    case Mode::Normals: cb->Blit(Ref<QuarnEngine::Texture>(), CameraTarget(), material, kDebugNormalsPass); break;
    case Mode::Depth: DepthPass(cb, material); break;
    default: break;
    }
    context->Interrupt();
}

// The shader gets the reciprocal of the setting: a scale of 4 is sent as 0.25.
void DebugViewsComponent::DepthPass(const Ref<CommandBuffer>& cb, const Ref<QuarnEngine::Material>& material)
{
    const float scale = Model()->get_settings().depth.scale;
    // A scale of 0 asks for an infinite one, as the division gives it.
    const float depthScale = scale != 0.0f ? 1.0f / scale : std::numeric_limits<float>::infinity();
    cb->SetGlobalFloat(PropertyId(Names::kDepthScale), depthScale);
    cb->Blit(Ref<QuarnEngine::Texture>(), CameraTarget(), material, kDebugDepthPass);
}

// Layers the faded source, the motion colours and the arrows in a temporary texture, then copies
// it to the camera target. Opacity and amplitude are recorded as globals in the buffer rather than
// set on the material, because the draws share one material: a material value would hold only its
// last setting by the time the buffer runs.
void DebugViewsComponent::MotionVectorsPass(const Ref<CommandBuffer>& cb, const Ref<QuarnEngine::Material>& material)
{
    const DebugViewsModel::MotionVectorsSettings settings = Model()->get_settings().motionVectors;
    const int32_t width = context->get_width();
    const int32_t height = context->get_height();
    const auto format = QuarnEngine::Experimental::Rendering::GraphicsFormat::R8G8B8A8_UNorm;
    const int32_t opacity = PropertyId(Names::kOpacity);
    const int32_t amplitude = PropertyId(Names::kAmplitude);
    const int32_t mainTex = PropertyId(Names::kMainTex);

    int32_t target = PropertyId(Names::kDebugViewTarget);
    cb->GetTemporaryRT(target, width, height, 0, FilterMode::Bilinear, format);
    cb->SetGlobalFloat(opacity, settings.sourceOpacity);
    cb->SetGlobalTexture(mainTex, CameraTarget());
    cb->Blit(CameraTarget(), Target(target), material, kDebugSourcePass);

    // Either value at 0 would leave this layer invisible, so the second texture and its pass are
    // skipped.
    if (settings.motionImageOpacity > 0.0f && settings.motionImageAmplitude > 0.0f)
    {
        const int32_t second = PropertyId(Names::kDebugViewTarget2);
        cb->GetTemporaryRT(second, width, height, 0, FilterMode::Bilinear, format);
        cb->SetGlobalFloat(opacity, settings.motionImageOpacity);
        cb->SetGlobalFloat(amplitude, settings.motionImageAmplitude);
        cb->SetGlobalTexture(mainTex, Target(target));
        cb->Blit(Target(target), Target(second), material, kDebugMotionColorsPass);
        cb->ReleaseTemporaryRT(target);
        // From here on target names the newer texture, the only one still allocated, so the final
        // copy and release work whether or not this layer was drawn.
        target = second;
    }

    if (settings.motionVectorsOpacity > 0.0f && settings.motionVectorsAmplitude > 0.0f)
    {
        // Must run before m_Arrows is used, since it creates the array and its mesh on demand.
        PrepareArrows();
        const float sy = 1.0f / settings.motionVectorsResolution;
        // With 64 rows at 1920x1080, y is 1/64 = 0.015625 and x is 0.015625 * 1080 / 1920, about
        // 0.0088; the aspect factor keeps arrows from stretching sideways.
        cb->SetGlobalVector(PropertyId(Names::kArrowScale), Vector4{sy * height / width, sy, 0.0f, 0.0f});
        cb->SetGlobalFloat(opacity, settings.motionVectorsOpacity);
        cb->SetGlobalFloat(amplitude, settings.motionVectorsAmplitude);
        // No target is set here: the arrows land on the texture written by the last blit, which is
        // the one target names.
        cb->DrawMesh(m_Arrows->mesh, QuarnEngine::Matrix4x4::get_identity(), material, 0, kDebugArrowsPass, nullptr);
    }

    cb->SetGlobalTexture(mainTex, Target(target));
    cb->Blit(Target(target), CameraTarget());
    cb->ReleaseTemporaryRT(target);
}

// Multiplies before the integer division: 64 * 1920 / 1080 gives 113, whereas dividing first would
// give 64.
int32_t DebugViewsComponent::ArrowColumns(int32_t rows, int32_t screenWidth, int32_t screenHeight)
{
    // A screen of no height has no aspect: a square grid then, not a division by zero.
    return screenHeight > 0 ? rows * screenWidth / screenHeight : rows;
}

// Rebuilds the mesh only when the grid changes, through the resolution setting or the screen's
// aspect. The aspect comes from the screen, not from the context's size.
void DebugViewsComponent::PrepareArrows()
{
    const int32_t rows = Model()->get_settings().motionVectors.motionVectorsResolution;
    const int32_t columns = ArrowColumns(rows, QuarnEngine::Screen::get_width(), QuarnEngine::Screen::get_height());
    if (!m_Arrows)
        m_Arrows = ScriptRuntime::New<ArrowArray>();
    if (m_Arrows->columnCount == columns && m_Arrows->rowCount == rows)
        return;
    // Destroys the old mesh before BuildMesh replaces the reference to it.
    m_Arrows->Release();
    m_Arrows->BuildMesh(columns, rows);
}

// The mesh needs an explicit destroy before the array is dropped. With the reference cleared, the
// next PrepareArrows starts from a new array rather than from stale counts.
void DebugViewsComponent::OnDisable()
{
    if (m_Arrows)
        m_Arrows->Release();
    m_Arrows = nullptr;
}
} // namespace PostProcessing
