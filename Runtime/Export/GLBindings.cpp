// The natives of the script class QuarnEngine.GL: immediate-mode primitives given vertex by vertex
// on the device, the process-wide matrix stacks that save and restore the device's matrices around
// them, the unit orthographic projection, and clearing the current target. Main thread.
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace GLBindingsCpp
{
// The script's primitive modes; every other value is refused.
enum class GLMode : int32_t
{
    Lines = 1,
    LineStrip = 2,
    Triangles = 4,
    TriangleStrip = 5,
    Quads = 7,
};

bool ToPrimitiveType(int32_t mode, GfxPrimitiveType& type)
{
    switch (static_cast<GLMode>(mode))
    {
    case GLMode::Lines:
        type = GfxPrimitiveType::Lines;
        return true;
    case GLMode::LineStrip:
        type = GfxPrimitiveType::LineStrip;
        return true;
    case GLMode::Triangles:
        type = GfxPrimitiveType::Triangles;
        return true;
    case GLMode::TriangleStrip:
        type = GfxPrimitiveType::TriangleStrip;
        return true;
    case GLMode::Quads:
        type = GfxPrimitiveType::Quads;
        return true;
    }
    return false;
}

// Each eye's stack of one stereo matrix kind.
struct EyeStack
{
    MatrixStackKind kind;
    int32_t eye;
    int32_t matrixType;
};
constexpr EyeStack kEyeStacks[] = {
    {MatrixStackKind::LeftEyeProjection, kStereoEyeLeft, kStereoMatrixProjection},
    {MatrixStackKind::LeftEyeView, kStereoEyeLeft, kStereoMatrixView},
    {MatrixStackKind::LeftEyeWorld, kStereoEyeLeft, kStereoMatrixWorldToCamera},
    {MatrixStackKind::RightEyeProjection, kStereoEyeRight, kStereoMatrixProjection},
    {MatrixStackKind::RightEyeView, kStereoEyeRight, kStereoMatrixView},
    {MatrixStackKind::RightEyeWorld, kStereoEyeRight, kStereoMatrixWorldToCamera},
};

bool IsStereo(const GfxDevice& device)
{
    return device.GetStereoRenderMode() != 0;
}
} // namespace GLBindingsCpp

namespace GLBindings
{
// The projection saved is the one the device was given, not its clip-space form: the pop hands it
// back to SetProjectionMatrix, which converts it again.
void PushMatrix()
{
    using namespace GLBindingsCpp;
    GfxDevice& device = GetGfxDevice();
    GetMatrixStack(MatrixStackKind::World).Push(device.GetWorldMatrix());
    GetMatrixStack(MatrixStackKind::View).Push(device.GetViewMatrix());
    GetMatrixStack(MatrixStackKind::Projection).Push(device.GetProjectionMatrix());
    if (!IsStereo(device))
        return;
    for (const EyeStack& stack : kEyeStacks)
    {
        Matrix4x4f matrix;
        device.GetStereoMatrix(stack.eye, stack.matrixType, matrix);
        GetMatrixStack(stack.kind).Push(matrix);
    }
}

void PopMatrix()
{
    using namespace GLBindingsCpp;
    GfxDevice& device = GetGfxDevice();
    MatrixStack& world = GetMatrixStack(MatrixStackKind::World);
    MatrixStack& view = GetMatrixStack(MatrixStackKind::View);
    MatrixStack& projection = GetMatrixStack(MatrixStackKind::Projection);
    world.Pop();
    view.Pop();
    projection.Pop();
    device.SetProjectionMatrix(projection.GetMatrix());
    device.SetViewMatrix(view.GetMatrix());
    device.SetWorldMatrix(world.GetMatrix());
    if (!IsStereo(device))
        return;
    for (const EyeStack& stack : kEyeStacks)
    {
        MatrixStack& eye = GetMatrixStack(stack.kind);
        eye.Pop();
        device.SetStereoMatrix(stack.eye, stack.matrixType, eye.GetMatrix());
    }
}

// The unit square in view, depth -1 to 100; the world matrix is left as it is.
void LoadOrtho()
{
    using namespace GLBindingsCpp;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetProjectionMatrix(ortho);
    // Setting the view resets the device's world matrix; GL.LoadOrtho leaves it as it was.
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetWorldMatrix(world);
    if (!IsStereo(device))
        return;
    for (const int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
    {
        device.SetStereoMatrix(eye, kStereoMatrixProjection, device.GetProjectionMatrix());
        device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::Identity);
        device.SetStereoMatrix(eye, kStereoMatrixWorldToCamera, Matrix4x4f::Identity);
    }
}

// Draws with the vertex channels of the pass Material.SetPass applied last (every channel when none).
void Begin(int32_t mode)
{
    GfxPrimitiveType type;
    if (!GLBindingsCpp::ToPrimitiveType(mode, type))
        ScriptingRaiseArgumentException("Invalid mode for GL.Begin: %i", static_cast<int>(mode));
    GetGfxDevice().ImmediateBegin(type,
                                  static_cast<uint32_t>(ShaderScriptBindings::GetImmediatePassState().channels));
}

void End()
{
    GetGfxDevice().ImmediateEnd();
}

void Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(x, y, z);
}

void ImmediateColor(float r, float g, float b, float a)
{
    GetGfxDevice().ImmediateColor(r, g, b, a);
}

// Depth clears go with stencil.
void GLClear_Injected(bool clearDepth, bool clearColor, const ColorRGBAf* backgroundColor, float depth)
{
    uint32_t flags = clearColor ? kGfxClearColor : 0u;
    if (clearDepth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    BlitToCurrentTarget(flags, *backgroundColor, 0, depth);
}
} // namespace GLBindings
