// The camera's single-pass stereo render: both eyes of the XR module in one camera render into its
// eye texture, the device drawing every draw call once per eye into that eye's viewport with that
// eye's matrices.
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraXRModule.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

namespace CameraStereoRenderCpp
{
constexpr uint32_t kEyeRenderFlags = CameraRenderFlags::kPostStepsWhenDisabled;

// An eye's pixel rectangle: its normalized rectangle of the texture, at least one pixel, rounded up
// (a product a rounding error above a whole pixel stays that pixel).
RectInt EyePixelRect(const Rectf& normalized, int32_t width, int32_t height)
{
    // The slack absorbs float noise: 1024.0001 gives ceil(1023.9991) = 1024, not 1025, while
    // 1024.4 still rounds up to 1025.
    constexpr float kRoundingSlack = 0.001f;
    const auto up = [](float v) { return static_cast<int32_t>(std::ceil(v - kRoundingSlack)); };
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The origin may be 0 but a size may not, so a zero-sized rectangle still gets one pixel. With
    // a texture 2048 wide, x 0.5 and width 0.5 give 1024 and 1024.
    return RectInt{up(normalized.x * w), up(normalized.y * h), std::max(1, up(normalized.width * w)),
                   std::max(1, up(normalized.height * h))};
}
} // namespace CameraStereoRenderCpp

// Gives -1 for a mode without a keyword, which callers must test before they touch a keyword set.
// StereoBegin and StereoEnd both map the mode here, so the same mode switches the same keyword on
// and off.
int32_t SinglePassStereoKeyword(int32_t mode)
{
    switch (mode)
    {
    case kStereoRenderModeDoubleWide:
        return kCameraKeywordSinglePassStereo;
    case kStereoRenderModeInstanced:
        return kCameraKeywordStereoInstancing;
    case kStereoRenderModeMultiview:
        return kCameraKeywordStereoMultiview;
    default:
        return -1;
    }
}

// Expects views, projections and viewports filled for both eyes, and the target already active.
// StereoEnd must follow with the same mode.
void Camera::StereoBegin(ShaderPassContext* passContext, const StereoEyes& eyes)
{
    using namespace CameraStereoRenderCpp;
    GfxDevice& device = GetGfxDevice();
    device.SetStereoRenderMode(eyes.mode);
    const int32_t keyword = SinglePassStereoKeyword(eyes.mode);
    if (passContext != nullptr && keyword >= 0)
        passContext->keywords.Enable(keyword);
    // Multiplied on the left of the view, this negates view-space z: a z of -5 becomes 5.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    for (int32_t eye = kStereoEyeLeft; eye <= kStereoEyeRight; ++eye)
    {
        const Matrix4x4f& projection = eyes.projections[eye];
        const Matrix4x4f& view = eyes.views[eye];
        device.SetStereoMatrix(eye, kStereoMatrixProjection, projection);
        device.SetStereoMatrix(eye, kStereoMatrixCameraProjection, projection);
        device.SetStereoMatrix(eye, kStereoMatrixView, view);
        Matrix4x4f inverseProjection;
        // A projection is not affine, so it needs the full 4x4 inverse, whereas the
        // world-to-camera matrix below takes the affine one.
        InvertMatrix4x4Full(projection, &inverseProjection);
        device.SetStereoMatrix(eye, kStereoMatrixCameraInvProjection, inverseProjection);
        Matrix4x4f worldToCamera;
        MultiplyMatrices4x4(flipZ, view, &worldToCamera);
        device.SetStereoMatrix(eye, kStereoMatrixWorldToCamera, worldToCamera);
        Matrix4x4f cameraToWorld;
        // A matrix that cannot be inverted, such as one with a zero scale, yields identity, so the
        // device still gets defined values.
        if (!InvertAffineMatrix(worldToCamera, &cameraToWorld))
            cameraToWorld.SetIdentity();
        device.SetStereoMatrix(eye, kStereoMatrixCameraToWorld, cameraToWorld);
        device.SetStereoViewport(eye, eyes.viewports[eye], 0);
    }
}

void Camera::StereoEnd(ShaderPassContext* passContext, int32_t mode)
{
    GfxDevice& device = GetGfxDevice();
    device.SetStereoRenderMode(kStereoRenderModeOff);
    const int32_t keyword = SinglePassStereoKeyword(mode);
    if (passContext != nullptr && keyword >= 0)
        passContext->keywords.Disable(keyword);
}

// Returns false before the target, the stereo flag or the device frame is touched, so a refusal
// leaves the camera as it was.
bool Camera::RenderStereoSinglePass()
{
    using namespace CameraStereoRenderCpp;
    ICameraXRModule* module = GetCameraXRModule();
    if (module == nullptr || !module->IsStereoActive())
        return false;
    StereoEyes eyes;
    eyes.mode = module->GetSinglePassStereoMode();
    // Eye 0's texture is the one target here; the viewports keep the two eyes apart within it.
    RenderTexture* target = module->GetEyeTexture(0);
    if (eyes.mode == kStereoRenderModeOff || target == nullptr || !IsValidToRender())
        return false;
    for (uint32_t eye = 0; eye < 2; ++eye)
    {
        // Both eyes are checked before anything is changed, as a failure on the second could not
        // simply return later.
        if (!module->GetEyeMatrices(eye, eyes.views[eye], eyes.projections[eye]))
            return false;
        eyes.viewports[eye] = EyePixelRect(module->GetEyeViewport(eye), target->GetWidth(), target->GetHeight());
    }

    GfxDevice& device = GetGfxDevice();
    // A frame already open belongs to the caller; EndFrame below is called just for a frame begun
    // here.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    RenderTexture* const savedTarget = GetTargetTexture();
    const bool savedStereo = m_IsStereoRendering;
    SetTargetTexture(target);
    m_IsStereoRendering = true;
    module->SetCurrentCamera(this);
    {
        // The enclosing block ends this scope before the module's current camera is cleared and
        // the saved target returns.
        CameraRenderingScope scope(*this);
        // One cull serves both eyes: the camera's own view.
        CullResults results;
        CullWithReplacement(nullptr, 0, results);
        ShaderPassContext* passContext = GetShaderPassContext();
        // The eyes' projections are converted for the target they draw into.
        RenderTexture::SetActive(target);
        StereoBegin(passContext, eyes);
        Render(results, passContext, nullptr, kEyeRenderFlags, DefaultPerformRenderFunction::Instance());
        StereoEnd(passContext, eyes.mode);
        GetIntermediateRendererManager().ClearList(GetInstanceID(), 0);
    }
    module->SetCurrentCamera(nullptr);
    m_IsStereoRendering = savedStereo;
    SetTargetTexture(savedTarget);
    // SetTargetTexture returns early when the saved target equals the eye texture, so the current
    // texture is set explicitly.
    m_CurrentTargetTexture = savedTarget;
    if (openedFrame)
        device.EndFrame();
    return true;
}
