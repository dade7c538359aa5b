#pragma once
// The visual-effect module's declarations. No visual-effect runtime is part of this player: the
// module holds its profiler markers (never begun), its two event names, registered as shader property
// names at start, the property ids a runtime would resolve (all -1), and the empty default buffer
// descriptions, destroyed at exit. Main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct ProfilerMarker;
struct FastPropertyName;

class VFXBufferDesc
{
public:
    VFXBufferDesc() = default;
    virtual ~VFXBufferDesc() = default;

    dynamic_array<uint32_t> m_Layout{kMemVFX};
};

class VFXCPUBufferDesc : public VFXBufferDesc
{
public:
    uint32_t m_Capacity = 0;
    dynamic_array<uint8_t> m_Initial{kMemVFX};
};

// The static default record of three empty arrays.
struct VFXDefaultArrays
{
    dynamic_array<uint32_t> first{kMemVFX};
    dynamic_array<uint32_t> second{kMemVFX};
    dynamic_array<uint32_t> third{kMemVFX};
};

namespace VFXDeclarations
{
constexpr uint16_t kProfilerCategory = 28;
constexpr uint16_t kMarkerFlags = 8;
constexpr size_t kMarkerCount = 27;
constexpr size_t kFirstPropertyTableSize = 18;
constexpr size_t kSecondPropertyTableSize = 13;
constexpr size_t kSinglePropertyCount = 6;

// The markers in declaration order, created with the module's statics.
const ProfilerMarker* GetMarker(size_t index);
const char* GetMarkerName(size_t index);
const FastPropertyName& GetOnPlayEventName();
const FastPropertyName& GetOnStopEventName();
// Unresolved until a runtime resolves them, which this player never does.
const int32_t* GetFirstPropertyTable();
const int32_t* GetSecondPropertyTable();
const int32_t* GetSingleProperties();
const VFXCPUBufferDesc& GetDefaultCPUBufferDesc();
const VFXDefaultArrays& GetDefaultArrays();
} // namespace VFXDeclarations

void RegisterVFXStatics();
