#pragma once
// The renderers' hook for skin matrices taken from an animator's skeleton instead of bone
// transforms: the animation module installs its job function when it starts and clears it when it
// shuts down; while it is null, renderers do not ask animators for skin matrices. Written on the
// main thread at start-up and shutdown; the job reads only its own input.
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

// One renderer's skinning: per bone, the skeleton node it follows (from the animator's bone query)
// and its bind pose; skin matrix = node's world matrix * bind pose.
struct SkinMatrixJobInput
{
    const Matrix4x4f* skeletonMatrices = nullptr;
    int32_t skeletonCount = 0;
    const int16_t* boneIndices = nullptr;
    const Matrix4x4f* bindposes = nullptr;
    int32_t boneCount = 0;
    Matrix4x4f* output = nullptr;
};
using SkinMatrixJobFunction = void (*)(const SkinMatrixJobInput& input);

SkinMatrixJobFunction GetSkinMatrixJobHook();
void SetSkinMatrixJobHook(SkinMatrixJobFunction function);
