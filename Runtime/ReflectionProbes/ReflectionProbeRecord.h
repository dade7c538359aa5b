#pragma once
// What a draw samples of reflection probes: up to two probes and the blend between them. The probe
// manager's default data, the per-object selection and the render loops' state cache all hold this
// record, so it depends on nothing but the maths and the device's texture IDs.
//
// Threads: plain values, copied between threads by their owners.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

struct ReflectionProbeSample
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f extents{0.0f, 0.0f, 0.0f};
    TextureID texture;
    Vector4f hdr{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4f probePosition{0.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const ReflectionProbeSample&) const = default;
};

// Compared bit for bit: no padding.
struct ReflectionProbeRecord
{
    ReflectionProbeSample probes[2];
    float blend = 0.0f;
    bool operator==(const ReflectionProbeRecord&) const = default;
};
static_assert(sizeof(ReflectionProbeRecord) == 2 * 60 + 4, "reflection-probe records hold no padding");
