#pragma once
// One light-probe proxy volume as a frame's render loops light with it: its probe textures, scale,
// bounds, world-to-volume matrix and two flags. The proxy-volume manager builds one per active
// volume each scene render, and a cull's shared renderer-scene snapshot keeps a copy.
//
// Threads: written on the main thread; a snapshot's copy is read-only for the render jobs.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

struct LightProbeProxyVolumeRecord
{
    TextureID textures[2];
    float scale = 1.0f;
    Vector3f boundsMin{0.0f, 0.0f, 0.0f};
    Vector3f boundsMax{0.0f, 0.0f, 0.0f};
    Matrix4x4f worldToVolume = Matrix4x4f::Identity;
    bool flags[2] = {false, false};
};
