/*
 * Keeps one table of the stereo constant buffers' property ids and byte sizes, looked up by index
 * or by id. Registration adds a start-up node whose order puts the fill after the property names,
 * because the fill turns each name into an id. Until then the entries hold their default id and
 * size.
 */
#include "Runtime/Shaders/StereoConstantBuffers.h"

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// After the property names (order 0).
constexpr int32_t kStereoInitOrder = 1;

struct StereoBufferRow
{
    const char* name;
    int32_t size;
};
// Rows must stay in the order of StereoConstantBufferIndex, since the enum value indexes the table
// directly.
constexpr StereoBufferRow kRows[kStereoConstantBufferCount] = {
    {"QuarnStereoGlobals", 1088},   {"QuarnStereoGlobals_LeftRight", 1088},
    {"QuarnStereoEyeIndex", 16},    {"QuarnEyeIndex_Left", 16},
    {"QuarnEyeIndex_Right", 16},    {"QuarnStereoEyeIndices", 32},
    {"QuarnStereoEyeIndices_LeftRight", 32}, {"QuarnDrawCallInfo", 16},
};

StereoConstantBuffer s_Buffers[kStereoConstantBufferCount];
InitCleanupNode s_StereoNode;

void InitializeStereoConstantBuffersNode(void*)
{
    InitializeStereoConstantBuffers();
}
} // namespace

void InitializeStereoConstantBuffers()
{
    for (int32_t i = 0; i < kStereoConstantBufferCount; ++i)
    {
        FastPropertyName name;
        name.Init(kRows[i].name);
        // The whole entry is replaced, so a second run leaves no old ids behind.
        s_Buffers[i] = StereoConstantBuffer{name.index, kRows[i].size};
    }
}

const StereoConstantBuffer& GetStereoConstantBuffer(StereoConstantBufferIndex index)
{
    return s_Buffers[index];
}

const StereoConstantBuffer* FindStereoConstantBuffer(int32_t nameID)
{
    if (nameID == FastPropertyName::kNoProperty)
        return nullptr;
    for (const StereoConstantBuffer& buffer : s_Buffers)
        if (buffer.nameID == nameID)
            return &buffer;
    return nullptr;
}

void RegisterStereoConstantBufferStatics()
{
    InitCleanupRegistry::Add(s_StereoNode, &InitializeStereoConstantBuffersNode, nullptr, kStereoInitOrder, nullptr);
}
