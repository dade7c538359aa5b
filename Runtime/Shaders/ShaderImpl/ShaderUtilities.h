#pragma once
// The time vectors every shader can read ("_Time", "_LastTime", "_SinTime", "_CosTime", "_PiTime",
// "quarn_DeltaTime"), written into the device's built-in vector table once a frame and before a scene
// renders. Main thread.
#include "Runtime/Math/Vector4f.h"

class GfxDevice;

// The six vectors for time `time`, delta time `deltaTime` and smooth delta time `smoothDeltaTime`.
struct ShaderTimeVectors
{
    Vector4f time;
    Vector4f lastTime;
    Vector4f sinTime;
    Vector4f cosTime;
    Vector4f piTime;
    Vector4f deltaTime;
};

// The delta times in "quarn_DeltaTime" are clamped to these, so a stalled or a tiny frame gives no
// huge or infinite reciprocal.
constexpr float kShaderDeltaTimeMin = 0.005f;
constexpr float kShaderDeltaTimeMax = 0.2f;

ShaderTimeVectors ComputeShaderTimeVectors(float time, float deltaTime, float smoothDeltaTime);

// Writes the vectors into `device`'s built-in table and marks the built-ins changed. A negative
// `time` takes the time manager's frame time plus its scene-load offset; the delta times are always
// the time manager's (all zero when there is none).
void SetShaderTimeParams(GfxDevice& device, float time);
// The same on the main thread's device; nothing when there is none.
void SetShaderTimeParams(float time);
