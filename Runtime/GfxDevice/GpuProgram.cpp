/*
 * Picks the creator function that builds a GPU program from its numeric type, and answers whether
 * given capabilities support a type. RegisterGpuProgramCreator fills an atomic table with one
 * creator per family, and CreateGpuProgram checks type and renderer before calling one. A null
 * result can therefore mean a refused type, a family without a creator, or a creator that returned
 * null. The support query does not look at the creator table, so a supported type is no promise
 * that creation succeeds.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <atomic>

namespace GpuProgramCpp
{
std::atomic<GpuProgramCreator> s_Creators[kGpuProgramFamilyCount] = {};

// The ranges include both ends: types 2 to 8 go to the OpenGLES family, 15 to 22 are refused, and
// 23 and 24 go to the Metal family.
constexpr int32_t kFirstGLESType = 2;
constexpr int32_t kLastGLESType = 8;
constexpr int32_t kFirstOtherPlatformType = 15;
constexpr int32_t kLastOtherPlatformType = 22;
constexpr int32_t kMetalType = 23;
constexpr int32_t kMetalLibraryType = 24;
constexpr int32_t kLastKnownType = 25;

bool IsListed(const GraphicsCaps& caps, int32_t programType)
{
    // The clamp keeps the loop within kMaxSupportedProgramTypes entries even if the stored count
    // is larger; a count of zero or less lists nothing.
    const int32_t count = caps.m_SupportedProgramTypeCount < kMaxSupportedProgramTypes
                              ? caps.m_SupportedProgramTypeCount
                              : kMaxSupportedProgramTypes;
    for (int32_t i = 0; i < count; ++i)
    {
        if (caps.m_SupportedProgramTypes[i] == programType)
            return true;
    }
    return false;
}

bool IsGLESRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3 || renderer == kGfxRendererOpenGLCore;
}

// Types the factory knows but never builds here: 1, 9 to 12 and 25 (other compilers' outputs).
bool IsKnownUnbuiltType(int32_t programType)
{
    return programType == 1 || (programType >= 9 && programType <= 12) || programType == kLastKnownType;
}

GpuProgram* CallCreator(GpuProgramFamily family, int32_t programType, const dynamic_array<uint8_t>& programData,
                        GpuProgramCreationRecord& record)
{
    // The family indexes the table unchecked, so it must be below kGpuProgramFamilyCount. The
    // acquire load pairs with the release store in RegisterGpuProgramCreator.
    const GpuProgramCreator creator = s_Creators[static_cast<int32_t>(family)].load(std::memory_order_acquire);
    return creator != nullptr ? creator(programType, programData, record) : nullptr;
}
} // namespace GpuProgramCpp

GpuProgram::GpuProgram()
{
    for (int32_t& index : m_AttributeIndices)
        index = -1;
}

GpuProgram::~GpuProgram() = default;

GpuProgramCreationRecord::GpuProgramCreationRecord()
{
    for (int32_t& index : attributeIndices)
        index = -1;
}

void RegisterGpuProgramCreator(GpuProgramFamily family, GpuProgramCreator creator)
{
    GpuProgramCpp::s_Creators[static_cast<int32_t>(family)].store(creator, std::memory_order_release);
}

GpuProgram* CreateGpuProgram(int32_t renderer, const GraphicsCaps& caps, int32_t programType,
                             const dynamic_array<uint8_t>& programData, GpuProgramCreationRecord& record)
{
    using namespace GpuProgramCpp;
    if (programType >= kFirstGLESType && programType <= kLastGLESType)
    {
        // Both conditions must hold: type 4 gives null, without a warning, on a Metal renderer and
        // on an OpenGL one whose capabilities do not list it.
        if (!IsGLESRenderer(renderer) || !IsListed(caps, programType))
            return nullptr;
        return CallCreator(GpuProgramFamily::OpenGLES, programType, programData, record);
    }
    if (programType >= kFirstOtherPlatformType && programType <= kLastOtherPlatformType)
        return nullptr;
    if (programType == kMetalType || programType == kMetalLibraryType)
    {
        // Metal types depend on the renderer alone; the capabilities' type list is not consulted.
        if (renderer != kGfxRendererMetal)
            return nullptr;
        return CallCreator(GpuProgramFamily::Metal, programType, programData, record);
    }
    // A type this build leaves out is refused quietly; only an unknown one is worth a warning.
    QUARN_WARN_RETURN_IF(!IsKnownUnbuiltType(programType), nullptr,
                         "GpuProgram creation error: shader program type is unrecognised. You might have a "
                         "precompiled shader asset from an old Quarn version.");
    // Reached by types 1, 9 to 12 and 25; others such as 0 or 13 have already left through the
    // warning.
    return nullptr;
}

bool IsGpuProgramTypeSupported(const GraphicsCaps& caps, int32_t programType)
{
    using namespace GpuProgramCpp;
    // Comes first so that the null renderer supports nothing, whatever its list holds.
    if (caps.m_RendererType == kGfxRendererNull)
        return false;
    if (programType >= kFirstGLESType && programType <= kLastGLESType)
        return IsListed(caps, programType);
    if (programType >= kFirstOtherPlatformType && programType <= kLastOtherPlatformType)
        return false;
    if (programType == kMetalType || programType == kMetalLibraryType)
        return caps.m_RendererType == kGfxRendererMetal;
    // True here does not mean CreateGpuProgram builds the type: 10 passes but yields null there.
    return programType == 1 || (programType >= 9 && programType <= 14) || programType == kLastKnownType;
}

bool IsGpuProgramTypeSupported(int32_t programType)
{
    return IsGpuProgramTypeSupported(GetGraphicsCaps(), programType);
}
