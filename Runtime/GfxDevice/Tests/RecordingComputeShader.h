#pragma once
// A built-in compute shader for tests (GPUSkinning.h), installed as the lookup's answer for the
// names it is given: it keeps its values and each kernel's buffers, and a dispatch does on the given
// device what a compute shader does there: the kernel's program made on first use (its code names
// the kernel), the values uploaded into a constant buffer of the device's, the kernel's buffers
// bound as resources (by name ID), then the dispatch. Every dispatch is also kept as it was asked.
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/GPUSkinning.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RecordingComputeShader : public BuiltinComputeShader
{
public:
    struct Dispatched
    {
        int32_t kernel = -1;
        uint32_t groups[3] = {};
        std::map<int32_t, int32_t> ints;
        std::map<int32_t, float> floats;
        std::map<int32_t, ComputeBufferID*> buffers; // the kernel's, by name ID
    };

    explicit RecordingComputeShader(std::string name) : m_Name(std::move(name)) {}

    void SetInt(int32_t nameID, int32_t value) override { m_Ints[nameID] = value; }
    void SetFloat(int32_t nameID, float value) override { m_Floats[nameID] = value; }
    void SetBuffer(int32_t kernel, int32_t nameID, ComputeBufferID* buffer) override
    {
        m_Buffers[kernel][nameID] = buffer;
    }
    void Dispatch(GfxDevice& device, int32_t kernel, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override
    {
        ComputeProgram*& program = m_Programs[{&device, kernel}];
        if (program == nullptr)
        {
            const std::string code = m_Name + " kernel " + std::to_string(kernel);
            program = device.CreateComputeProgram(code.data(), code.size(), m_Name.c_str());
        }
        uint64_t& constants = m_ConstantBuffers[&device];
        if (constants == 0)
        {
            const uint32_t size = 64;
            device.CreateComputeConstantBuffers(1, &size, &constants);
        }
        std::vector<uint32_t> values;
        for (const auto& [nameID, value] : m_Ints)
            values.push_back(static_cast<uint32_t>(value));
        for (const auto& [nameID, value] : m_Floats)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            values.push_back(bits);
        }
        const uint32_t dataSize = static_cast<uint32_t>(values.size() * sizeof(uint32_t));
        const uint32_t offset = 0;
        const int32_t bindPoint = 0;
        device.UploadComputeConstants(1, &constants, 1u, dataSize, values.data(), &dataSize, &offset, &bindPoint);
        std::vector<uint32_t> ids;
        std::vector<uint32_t> bindings;
        for (const auto& [nameID, buffer] : m_Buffers[kernel])
        {
            ids.push_back(GetComputeBufferIDValue(buffer));
            bindings.push_back(static_cast<uint32_t>(nameID));
        }
        const std::vector<uint32_t> counters(ids.size() * 2, 0xFFFFFFFFu);
        ComputeProgramResources resources;
        resources.bufferCount = static_cast<uint32_t>(ids.size());
        resources.bufferIDs = ids.data();
        resources.bufferBindings = bindings.data();
        resources.bufferCounters = counters.data();
        device.SetComputeResources(resources);
        device.DispatchCompute(program, static_cast<int32_t>(groupsX), static_cast<int32_t>(groupsY),
                               static_cast<int32_t>(groupsZ));
        Dispatched dispatched;
        dispatched.kernel = kernel;
        dispatched.groups[0] = groupsX;
        dispatched.groups[1] = groupsY;
        dispatched.groups[2] = groupsZ;
        dispatched.ints = m_Ints;
        dispatched.floats = m_Floats;
        dispatched.buffers = m_Buffers[kernel];
        dispatches.push_back(dispatched);
    }
    // The programs and constant buffers made on the device go, while it runs.
    void ReleaseOn(GfxDevice& device)
    {
        for (auto& [key, program] : m_Programs)
        {
            if (key.first == &device)
                device.DestroyComputeProgram(program);
        }
        if (uint64_t& constants = m_ConstantBuffers[&device]; constants != 0)
            device.DestroyComputeConstantBuffers(1, &constants);
    }

    std::vector<Dispatched> dispatches;

private:
    std::string m_Name;
    std::map<int32_t, int32_t> m_Ints;
    std::map<int32_t, float> m_Floats;
    std::map<int32_t, std::map<int32_t, ComputeBufferID*>> m_Buffers;
    std::map<std::pair<GfxDevice*, int32_t>, ComputeProgram*> m_Programs;
    std::map<GfxDevice*, uint64_t> m_ConstantBuffers;
};

// The skinning kernels' property names as a fixed table of IDs (1 to 9), the built-in shaders two
// recording shaders: installed while the scope lives.
class RecordingComputeShaderScope
{
public:
    RecordingComputeShaderScope()
    {
        s_Current = this;
        SetGfxPropertyNameResolver(&ResolveName);
        SetBuiltinComputeShaderLookup(&Find);
    }
    ~RecordingComputeShaderScope()
    {
        SetBuiltinComputeShaderLookup(nullptr);
        SetGfxPropertyNameResolver(nullptr);
        s_Current = nullptr;
    }
    RecordingComputeShaderScope(const RecordingComputeShaderScope&) = delete;
    RecordingComputeShaderScope& operator=(const RecordingComputeShaderScope&) = delete;

    static int32_t ResolveName(const char* name)
    {
        static const char* const kNames[] = {"inMatrices", "inVertices", "inSkin", "outVertices", "g_VertCount",
                                             "inOutMeshVertices", "inBlendShapeVertices", "g_FirstVert", "g_Weight"};
        for (int32_t i = 0; i < 9; ++i)
        {
            if (std::strcmp(name, kNames[i]) == 0)
                return i + 1;
        }
        return -1;
    }

    RecordingComputeShader skinning{kSkinningComputeShaderName};
    RecordingComputeShader blendShape{kBlendShapeComputeShaderName};
    // Lookups asked of the scope, and whether it answers them.
    int lookups = 0;
    bool missing = false;

private:
    static BuiltinComputeShader* Find(const char* name)
    {
        RecordingComputeShaderScope& scope = *s_Current;
        ++scope.lookups;
        if (scope.missing)
            return nullptr;
        if (std::strcmp(name, kSkinningComputeShaderName) == 0)
            return &scope.skinning;
        if (std::strcmp(name, kBlendShapeComputeShaderName) == 0)
            return &scope.blendShape;
        return nullptr;
    }
    static inline RecordingComputeShaderScope* s_Current = nullptr;
};
