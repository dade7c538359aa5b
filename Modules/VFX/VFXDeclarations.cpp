/*
 * Builds the module's static data before main and hands out read-only access to it. The markers
 * and id tables are filled by constructors during static initialisation, while the default buffer
 * records sit in a RuntimeStatic that RegisterVFXStatics has to register first. The getters return
 * pointers or references into these statics, so callers own nothing and must not free what they
 * get.
 */
#include "Modules/VFX/VFXDeclarations.h"

#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace VFXDeclarationsCpp
{
// A marker's index is its position in this list, so order and count must stay in step with
// kMarkerCount. The table is constant-initialised, so it is ready before the Markers constructor
// reads it.
const char* const kMarkerNames[VFXDeclarations::kMarkerCount] = {
    "VFX.Update",
    "VFX.ProcessCamera",
    "VFX.FillIndirectRenderArgs",
    "VFX.CopyBuffer",
    "VFX.InitializeDeadListBuffer",
    "VFX.ZeroInitializeBuffer",
    "VFX.SortBuffer",
    "VFX.NotifyModifiedAsset",
    "VFX.NotifyDeletedAsset",
    "VFX.MeshSystem.Render",
    "VFX.ParticleSystem.Init",
    "VFX.ParticleSystem.Update",
    "VFX.ParticleSystem.PerStripUpdate",
    "VFX.ParticleSystem.RenderPoint",
    "VFX.ParticleSystem.RenderPointIndirect",
    "VFX.ParticleSystem.RenderLine",
    "VFX.ParticleSystem.RenderLineIndirect",
    "VFX.ParticleSystem.RenderTriangle",
    "VFX.ParticleSystem.RenderTriangleIndirect",
    "VFX.ParticleSystem.RenderQuad",
    "VFX.ParticleSystem.RenderQuadIndirect",
    "VFX.ParticleSystem.RenderOctagon",
    "VFX.ParticleSystem.RenderOctagonIndirect",
    "VFX.ParticleSystem.RenderHexahedron",
    "VFX.ParticleSystem.RenderHexahedronIndirect",
    "VFX.ParticleSystem.RenderMesh",
    "VFX.ParticleSystem.RenderMeshIndirect",
};

struct Markers
{
    Markers()
    {
        // Creates each marker in place inside the array, so its address stays fixed for the list
        // that links to it.
        for (size_t i = 0; i < VFXDeclarations::kMarkerCount; ++i)
            ProfilerMarker::Create(markers[i], VFXDeclarations::kProfilerCategory, kMarkerNames[i],
                                   VFXDeclarations::kMarkerFlags);
    }
    ProfilerMarker markers[VFXDeclarations::kMarkerCount];
};

// Static objects, so that their names queue for the start-up's registration.
FastPropertyName s_OnPlay("OnPlay");
FastPropertyName s_OnStop("OnStop");

template <size_t N> struct UnresolvedIds
{
    // Writes -1 into every slot; without this loop a static array would start as zeros, which
    // differ from the unresolved value.
    UnresolvedIds()
    {
        for (int32_t& id : ids)
            id = -1;
    }
    int32_t ids[N];
};
UnresolvedIds<VFXDeclarations::kFirstPropertyTableSize> s_FirstTable;
UnresolvedIds<VFXDeclarations::kSecondPropertyTableSize> s_SecondTable;
UnresolvedIds<VFXDeclarations::kSinglePropertyCount> s_Singles;

// Created by static initialisation; the global marker list points at them until exit.
Markers s_Markers;

struct Defaults
{
    VFXCPUBufferDesc cpuBufferDesc;
    VFXDefaultArrays arrays;
};
// Constant initialisation means no constructor runs at load time, so registering works whatever
// order other static objects start in.
constinit RuntimeStatic<Defaults, RuntimeStaticCreation::AtStartup> s_Defaults(kMemVFX);
} // namespace VFXDeclarationsCpp

using namespace VFXDeclarationsCpp;

namespace VFXDeclarations
{
const ProfilerMarker* GetMarker(size_t index)
{
    // An index past the end gives null instead of an address outside the array.
    return index < kMarkerCount ? &s_Markers.markers[index] : nullptr;
}

const char* GetMarkerName(size_t index)
{
    return index < kMarkerCount ? kMarkerNames[index] : nullptr;
}

const FastPropertyName& GetOnPlayEventName()
{
    return s_OnPlay;
}

const FastPropertyName& GetOnStopEventName()
{
    return s_OnStop;
}

const int32_t* GetFirstPropertyTable()
{
    return s_FirstTable.ids;
}

const int32_t* GetSecondPropertyTable()
{
    return s_SecondTable.ids;
}

const int32_t* GetSingleProperties()
{
    return s_Singles.ids;
}

const VFXCPUBufferDesc& GetDefaultCPUBufferDesc()
{
    return s_Defaults->cpuBufferDesc;
}

const VFXDefaultArrays& GetDefaultArrays()
{
    return s_Defaults->arrays;
}
} // namespace VFXDeclarations

void RegisterVFXStatics()
{
    // The names are set before Register, so they are already in place when the record is
    // registered.
    s_Defaults.SetAllocationNames("VFX", "VFXDefaults");
    s_Defaults.Register();
}
