// The GLES device's render state, buffers, declarations and the operations whose GL work belongs to
// the device's surface, texture, program and draw code: until that code is present they keep their
// records, draw nothing and say so once per operation.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <GLES3/gl32.h>

#include <algorithm>

namespace GfxDeviceGLESResourcesCpp
{
// Operations reported once each when they are asked for work the device does not do.
enum UnsupportedOperation : int32_t
{
    kUnsupportedTextures = 0,
    kUnsupportedRenderSurfaces,
    kUnsupportedReadback,
    kUnsupportedDraws,
    kUnsupportedPrograms,
};
} // namespace GfxDeviceGLESResourcesCpp

void GfxDeviceGLES::ReportUnsupportedOnce(int32_t operation, const char* name)
{
    const uint64_t bit = 1ull << operation;
    if ((m_ReportedUnsupported & bit) != 0)
        return;
    m_ReportedUnsupported |= bit;
    WarningString(Format("OpenGL ES device: %s are not drawn by this device; the call does nothing", name).c_str());
}

// --- programs, textures and surfaces ---

size_t GfxDeviceGLES::GetRenderSurfaceSize(bool, RenderSurfaceBase*) const
{
    return sizeof(RenderSurfaceGLES);
}

// --- single-pass stereo ---

void GfxDeviceGLES::BindEyeConstantBuffers(int32_t eye, bool onlyIfChanged)
{
    if (GetStereoRenderMode() == kStereoRenderModeDoubleWide && (eye == kStereoEyeLeft || eye == kStereoEyeRight))
    {
        // One eye at a time: the program's view and projection built-ins become the eye's, and every
        // buffer they may live in is uploaded with the eye's links.
        WriteEyeBuiltinMatrices(eye);
        onlyIfChanged = false;
    }
    m_State.GetConstantBuffers().UploadAndBind(m_Api, static_cast<ConstantBufferSetGLES::Eye>(eye), onlyIfChanged);
}

void GfxDeviceGLES::CreateConstantBuffer(int32_t index, const char*, size_t size, const void* data)
{
    if (index < 0 || index > 1)
        return;
    // The two blocks are told apart by their slot; no shader property shares these IDs.
    const uint32_t nameID = 0xFFFFFF00u + static_cast<uint32_t>(index);
    m_StereoConstantSlots[index] = m_State.GetConstantBuffers().FindOrCreate(
        ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(size), nameID), data, data != nullptr ? size : 0);
}

void GfxDeviceGLES::ReplaceConstantBuffer(int32_t index, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    const int32_t slot = static_cast<int32_t>(m_StereoConstantSlots[index]);
    m_State.GetConstantBuffers().Update(slot, 0, data, m_State.GetConstantBuffers().Get(slot).data.size());
}

void GfxDeviceGLES::WriteConstantBuffer64(int32_t index, uint32_t offset, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    m_State.GetConstantBuffers().Update(static_cast<int32_t>(m_StereoConstantSlots[index]), offset, data, 64);
}

void GfxDeviceGLES::WriteConstantBuffer16(int32_t index, uint32_t offset, const void* data)
{
    if (index < 0 || index > 1 || m_StereoConstantSlots[index] == ConstantBufferSetGLES::kNotFound)
        return;
    m_State.GetConstantBuffers().Update(static_cast<int32_t>(m_StereoConstantSlots[index]), offset, data, 16);
}

