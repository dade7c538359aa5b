#pragma once
// The renderers' hook for skin matrices taken from an animator's skeleton instead of bone
// transforms: the animation module installs its job function when it starts and clears it when it
// shuts down; while it is null, renderers do not ask animators for skin matrices. Written on the
// main thread at start-up and shutdown; the job reads the animator's pose and writes only its output
// and, when it owns its record, the record and the mesh data's count.
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

class Animator;
struct SharedMeshData;

// One renderer's skinning request, filled by the renderer. Output i is, for bone i (skeleton node
// boneIndices[i]): root bone inverse (rotation and translation, no scale) x node world matrix x bind
// pose i of the mesh data (no bind pose without mesh data); with worldMatricesOnly the node's world
// matrix alone. The output must hold boneCount matrices, 16-byte aligned.
struct SkinMatrixJobRecord
{
    Animator* animator = nullptr;
    const uint16_t* boneIndices = nullptr;
    int32_t rootBoneIndex = 0;
    int32_t boneCount = 0;
    // Holds a reference taken for the job when the record owns itself.
    SharedMeshData* meshSkinData = nullptr;
    uint8_t worldMatricesOnly = 0;
    // Nonzero: the job releases the mesh data reference and frees the record (temporary job label).
    uint8_t ownsRecord = 0;
    Matrix4x4f* output = nullptr;
};
using SkinMatrixJobFunction = void (*)(SkinMatrixJobRecord* record);

SkinMatrixJobFunction GetSkinMatrixJobHook();
void SetSkinMatrixJobHook(SkinMatrixJobFunction function);
