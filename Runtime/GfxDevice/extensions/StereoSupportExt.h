#pragma once
// The stereo support every graphics device embeds: each eye's matrices, mirrored into two 1088-byte blocks of
// built-in constants (buffer 0 single-view, buffer 1 the left/right pairs of stereo shaders), each eye's viewport and
// scissor, the eye being rendered, a stack of saved stereo blocks, and the flag under which the device's own view and
// projection setters also set both eyes. It reaches the back end through an ISinglePassStereoImpl and drives its
// single-pass draws: one eye after the other (double-wide), or both at once by doubled instances. The device
// converts projections to its clip space and owns the single-pass mode and the active-eye mask.
//
// Threads: the thread that owns the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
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

// Bits of the device's active-eye mask.
enum StereoEyeMask : uint32_t
{
    kStereoEyeMaskLeft = 0x1,
    kStereoEyeMaskRight = 0x2,
    kStereoEyeMaskBoth = 0x3,
};

// The two constant buffers the stereo support creates through its implementation.
enum StereoConstantBufferSlot : int32_t
{
    kStereoSingleViewBuffer = 0,
    kStereoEyesBuffer = 1,
};

// Byte offsets in a constant block (eye 1's follow eye 0's by kStereoBlockEyeStride, the positions by 16).
enum StereoBlockOffset : uint32_t
{
    kStereoBlockProjection = 0,
    kStereoBlockView = 128,
    kStereoBlockInverseView = 256,
    kStereoBlockViewProjection = 384,
    kStereoBlockCameraProjection = 512,
    kStereoBlockCameraInvProjection = 640,
    kStereoBlockWorldToCamera = 768,
    kStereoBlockCameraToWorld = 896,
    kStereoBlockCameraPosition = 1024,
    kStereoBlockScaleOffset = 1056,
    kStereoBlockSize = 1088,
};
constexpr uint32_t kStereoBlockEyeStride = 64;

// Bit 0 of SetStereoViewport's flags: store the rectangle without applying it.
constexpr uint32_t kStereoViewportStoreOnly = 0x1;

class StereoSupportExt
{
public:
    StereoSupportExt();
    StereoSupportExt(const StereoSupportExt&) = delete;
    StereoSupportExt& operator=(const StereoSupportExt&) = delete;

    // Installs the device and its implementation (null: the shared DefaultGfxDeviceImpl), fills the
    // blocks' per-eye scale-offsets, creates constant buffers 0 and 1 and the eye-index buffers (2 and
    // 3, 16 bytes each) through the implementation, switches the device's single-pass mode off with
    // both eyes active and makes eye 2 current.
    void Initialize(GfxDevice& device, ISinglePassStereoImpl* implementation);
    // Null installs the shared DefaultGfxDeviceImpl. The implementation must outlive its use here.
    void SetImplementation(ISinglePassStereoImpl* implementation);
    ISinglePassStereoImpl& GetImplementation() const { return *m_Implementation; }

    bool IsStereoActive() const { return m_StereoActive; }
    void SetStereoActive(bool active) { m_StereoActive = active; }
    int32_t GetCurrentEye() const { return m_CurrentEye; }

    // Stores the eye's matrix of the type (eye 0, 1 or 2) and writes it into its constant block (eye
    // 2: buffer 0, eyes 0 and 1: buffer 1) at the eye's offsets, uploading the written 64 or 16 bytes;
    // deviceProjection is the matrix converted to the device's clip space, read for type 0. Eye 2
    // with the view while stereo is active sets both eyes' views. Reports "Invalid param to SetStereoMatrix()" for another eye (storing nothing),
    // "Trying to set an unsupported stereo matrix." for a type it does not store and
    // "Invalid param to SetStereoMatrix()" for a type outside the built-in constants (type 3 gives both).
    void SetStereoMatrix(int32_t eye, int32_t type, const Matrix4x4f& matrix, const Matrix4x4f& deviceProjection);
    // Copies the eye's stored matrix of the type (type 0: the projection as set); false with "Trying
    // to get an unsupported stereo matrix." and out untouched for another type or eye.
    bool GetStereoMatrix(int32_t eye, int32_t type, Matrix4x4f& out) const;
    // Eye 1 is the right eye; every other value (eye 2 among them) reads eye 0.
    const Matrix4x4f& GetStereoViewProjectionMatrix(int32_t eye) const;
    const Matrix4x4f& GetStereoDeviceProjectionMatrix(int32_t eye) const;
    // A 4 x 4 matrix of a constant block (buffer 0 or 1) at a byte offset of StereoBlockOffset.
    const Matrix4x4f& GetBlockMatrix(int32_t buffer, uint32_t offset) const;
    // The 16 bytes of a block at an offset (the camera positions and scale-offsets).
    const float* GetBlockVector(int32_t buffer, uint32_t offset) const;

    // The device's single-view matrices into buffer 0: its device projection (offset 0); its view,
    // inverse view and view-projection (128, 256, 384); its view-projection alone (384). The back
    // ends call them after the device's projection setter, view setter and view-projection update.
    void UploadSingleViewProjection(const Matrix4x4f& deviceProjection);
    void UploadSingleViewMatrices(const Matrix4x4f& view, const Matrix4x4f& inverseView,
                                  const Matrix4x4f& viewProjection);
    void UploadSingleViewViewProjection(const Matrix4x4f& viewProjection);
    // After the device flipped its single-view projection: uploads it and its view-projection; in a
    // single-pass mode also flips each eye's projection in the stereo block (row 1, columns 1 to 3),
    // rederives the eye's view-projections and uploads both per eye.
    void ApplyInvertProjection(const Matrix4x4f& deviceProjection, const Matrix4x4f& viewProjection,
                               int32_t singlePassMode);
    // Eye 0's or 1's stored view-projection := stored device projection x stored view (eye 2: eye
    // 0's); unless storedOnly, also the block's (block projection x block view) with its upload.
    void RecomputeEyeMatrices(int32_t eye, bool storedOnly);

    // The single-pass draw hooks the back ends' draw paths run around the pending draw call.
    void BeforeDraw();
    void AfterDraw();
    // Draws the pending draw call through the implementation, per the device's single-pass mode:
    // double-wide draws each eye of the active-eye mask, switching eyes in between; instanced draws
    // once, doubling as the instance-doubling flag says; multiview and off draw once; other modes
    // draw nothing.
    void DrawBuffers();
    // Makes the other eye current: its viewport, its scissor rectangle when the device scissors,
    // and its constant buffers.
    void SwitchEye();
    bool IsInstanceDoubling() const { return m_InstanceDoubling; }
    // Stores eye 0's or 1's viewport (other eyes are ignored) and applies it through the
    // implementation when the render mode is double-wide, the eye is the current eye and the flags
    // lack kStereoViewportStoreOnly.
    void SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags, int32_t renderMode);
    const RectInt& GetStereoViewport(int32_t eye) const;
    // Enables scissoring through the implementation, stores both rectangles and applies the current
    // eye's (eye 0's outside stereo).
    void SetStereoScissorRects(const RectInt rects[2]);
    const RectInt& GetStereoScissorRect(int32_t eye) const;

    // The device's single-pass mode goes from previous to mode (they differ): double-wide applies eye
    // 0's viewport, leaving double-wide for off re-applies the device's own viewport; any mode but
    // off makes eye 0 current, off makes eye 2 current.
    void SetSinglePassStereoMode(int32_t previous, int32_t mode, const RectInt& deviceViewport);

    // Saves the stereo block with every eye's stored matrices; the restore copies the newest saved
    // set back, drops it and replaces the whole of buffer 1 with the block (nothing without one).
    void SaveStereoConstants();
    void RestoreStereoConstants();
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
    // A 1088-byte block of built-in constants: sixteen matrices, then the camera positions and the
    // per-eye scale-offsets.
    struct ConstantBlock
    {
        Matrix4x4f matrices[16];
        float vectors[4][4];
    };
    static_assert(sizeof(ConstantBlock) == kStereoBlockSize, "the shaders' block layout");
    struct SavedState
    {
        ConstantBlock block;
        EyeMatrices eyes[2];
    };

    // For a type the eye stores as given (not the derived view-projection).
    void StoreEyeMatrix(EyeMatrices& eye, int32_t type, const Matrix4x4f& matrix, const Matrix4x4f& deviceProjection);
    // The constant half of SetStereoMatrix, for a type the eye stores.
    void WriteEyeConstants(int32_t eye, int32_t type, const Matrix4x4f& matrix, const Matrix4x4f& deviceProjection);
    void WriteMatrix(int32_t buffer, uint32_t offset, const Matrix4x4f& matrix);
    void WriteVector(int32_t buffer, uint32_t offset, const float (&vector)[4]);
    ConstantBlock& Block(int32_t buffer) { return buffer == kStereoSingleViewBuffer ? m_SingleView : m_Stereo; }
    const ConstantBlock& Block(int32_t buffer) const
    {
        return buffer == kStereoSingleViewBuffer ? m_SingleView : m_Stereo;
    }
    // Eye e's real projection and view-projection from the stereo block to buffer 1 (after a draw
    // that collapsed it).
    void UploadEyeProjections(int32_t eye);
    void ApplyEyeRects(int32_t eye);

    ConstantBlock m_SingleView;
    ConstantBlock m_Stereo;
    dynamic_array<SavedState> m_SavedStates;
    RectInt m_Viewports[2];
    RectInt m_ScissorRects[2];
    EyeMatrices m_Eyes[2];
    int32_t m_CurrentEye = kStereoEyeNone;
    ISinglePassStereoImpl* m_Implementation;
    GfxDevice* m_Device = nullptr;
    bool m_StereoActive = false;
    bool m_InstanceDoubling = true;
};
