#pragma once
// The viewer as camera-facing billboard shaders read it: a side and a facing vector from the view
// matrix (world up (0, 1, 0); near-vertical views fall back to the matrix's own rows), the camera
// position with the view's angle about up, and the keyword that makes billboards face the camera
// position instead of the view plane. A scope puts back what its sets changed.
//
// Threads: main thread (the device and the keyword set are the render loop's).
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdint>

class GfxDevice;

struct BillboardVectors
{
    Vector3f side;
    Vector3f facing;
    float angle = 0.0f; // about the up axis, in [0, 2 pi)
};

BillboardVectors ComputeBillboardVectors(const Matrix4x4f& view);

// The global keyword "BILLBOARD_FACE_CAMERA_POS", registered on first use.
int32_t GetBillboardFaceCameraPositionKeyword();
// Registers the keyword and the billboard property names; part of the mesh class's start-up.
void RegisterBillboardNames();

// Sets or clears the keyword and writes side (w 0), facing (w 0) and (camera position, angle) into the
// device's built-in vectors.
void SetBillboardParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition,
                        const Matrix4x4f& view, const Vector3f& cameraPosition);

class BillboardParamsScope
{
public:
    BillboardParamsScope(ShaderKeywordSet& keywords, GfxDevice& device);
    ~BillboardParamsScope();
    BillboardParamsScope(const BillboardParamsScope&) = delete;
    BillboardParamsScope& operator=(const BillboardParamsScope&) = delete;

    void SetBillboardParams(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    GfxDevice& m_Device;
    Vector4f m_Saved[3];
    bool m_SavedKeyword = false;
    bool m_Changed = false;
};
