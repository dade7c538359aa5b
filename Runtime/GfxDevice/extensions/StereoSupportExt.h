#pragma once
// The stereo support every graphics device embeds: each eye's matrices (view, projection as set and in the device's
// clip space, the derived view-projection, the camera matrices), each eye's viewport and scissor rectangle, the eye
// being rendered, a stack of saved eye matrices, and the flag under which the device's own view and projection setters
// also set both eyes. It reaches the back end through an ISinglePassStereoImpl (the shared do-nothing one until a back
// end installs its own). The device converts projections to its clip space and owns the stereo render mode; it passes
// both in.
//
// Threads: the thread that owns the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ISinglePassStereoImpl;

// Eyes: eye 2 is ordinary single-view rendering and addresses eye 0's stored matrices.
enum StereoEye : int32_t
{
    kStereoEyeLeft = 0,
    kStereoEyeRight = 1,
    kStereoEyeNone = 2,
};

// The eye matrices the stereo support keeps (the built-in matrix parameters it handles).
enum StereoMatrixType : int32_t
{
    kStereoMatrixProjection = 0,
    kStereoMatrixView = 1,
    kStereoMatrixViewProjection = 3, // derived (device projection x view): read only
    kStereoMatrixWorldToCamera = 4,
    kStereoMatrixCameraToWorld = 5,
    kStereoMatrixCameraProjection = 16,
    kStereoMatrixCameraInvProjection = 17,
};

// The device's stereo render mode.
enum StereoRenderMode : int32_t
{
    kStereoRenderModeOff = 0,
    kStereoRenderModeDoubleWide = 1, // one eye at a time, each into its own viewport
    kStereoRenderModeInstanced = 2,  // both eyes in one pass
    kStereoRenderModeMultiview = 3,  // both eyes in one pass
};

// Bit 0 of SetStereoViewport's flags: store the rectangle without applying it.
constexpr uint32_t kStereoViewportStoreOnly = 0x1;

class StereoSupportExt
{
public:
    StereoSupportExt();
    StereoSupportExt(const StereoSupportExt&) = delete;
    StereoSupportExt& operator=(const StereoSupportExt&) = delete;

    // Null installs the shared DefaultGfxDeviceImpl. The implementation must outlive its use here.
    void SetImplementation(ISinglePassStereoImpl* implementation);
    ISinglePassStereoImpl& GetImplementation() const { return *m_Implementation; }

    bool IsStereoActive() const { return m_StereoActive; }
    void SetStereoActive(bool active) { m_StereoActive = active; }
    int32_t GetCurrentEye() const { return m_CurrentEye; }

    // Stores the eye's matrix of the type (eye 0, 1 or 2); deviceProjection is the matrix converted
    // to the device's clip space, read for type 0. Eye 2 with the view while stereo is active sets
    // both eyes' views. Reports "Invalid param to SetStereoMatrix()" for another eye (storing nothing),
    // "Trying to set an unsupported stereo matrix." for a type it does not store and
    // "Invalid param to SetStereoMatrix()" for a type outside the built-in constants (type 3 gives both).
    void SetStereoMatrix(int32_t eye, int32_t type, const Matrix4x4f& matrix, const Matrix4x4f& deviceProjection);
    // Copies the eye's stored matrix of the type (type 0: the projection as set); false with "Trying
    // to get an unsupported stereo matrix." and out untouched for another type or eye.
    bool GetStereoMatrix(int32_t eye, int32_t type, Matrix4x4f& out) const;
    // Eye 1 is the right eye; every other value (eye 2 among them) reads eye 0.
    const Matrix4x4f& GetStereoViewProjectionMatrix(int32_t eye) const;
    const Matrix4x4f& GetStereoDeviceProjectionMatrix(int32_t eye) const;

    // Stores eye 0's or 1's viewport (other eyes are ignored) and applies it through the
    // implementation when the render mode is double-wide, the eye is the current eye and the flags
    // lack kStereoViewportStoreOnly.
    void SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags, int32_t renderMode);
    const RectInt& GetStereoViewport(int32_t eye) const;
    // Enables scissoring through the implementation, stores both rectangles and applies the current
    // eye's (eye 0's outside stereo).
    void SetStereoScissorRects(const RectInt rects[2]);
    const RectInt& GetStereoScissorRect(int32_t eye) const;

    // The device's render mode goes from previous to mode (they differ): double-wide applies eye 0's
    // viewport, leaving double-wide for off re-applies the device's own viewport; any mode but off
    // makes eye 0 current, off makes eye 2 current.
    void ChangeRenderMode(int32_t previous, int32_t mode, const RectInt& deviceViewport);

    // Saves every eye's stored matrices; PopState restores the newest saved set and drops it (nothing
    // without one).
    void PushState();
    void PopState();
    size_t GetSavedStateCount() const { return m_SavedStates.size(); }

private:
    // One eye's stored matrices.
    struct EyeMatrices
    {
        Matrix4x4f deviceProjection;
        Matrix4x4f view;
        Matrix4x4f viewProjection;
        Matrix4x4f cameraProjection;
        Matrix4x4f cameraInvProjection;
        Matrix4x4f worldToCamera;
        Matrix4x4f cameraToWorld;
        Matrix4x4f projection;
    };
    struct SavedState
    {
        EyeMatrices eyes[2];
    };

    // For a type the eye stores as given (not the derived view-projection).
    void StoreEyeMatrix(EyeMatrices& eye, int32_t type, const Matrix4x4f& matrix, const Matrix4x4f& deviceProjection);

    dynamic_array<SavedState> m_SavedStates;
    RectInt m_Viewports[2];
    RectInt m_ScissorRects[2];
    EyeMatrices m_Eyes[2];
    int32_t m_CurrentEye = kStereoEyeNone;
    ISinglePassStereoImpl* m_Implementation;
    bool m_StereoActive = false;
};
