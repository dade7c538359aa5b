#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace SharedMeshDataCpp
{
constexpr int32_t kWeights = static_cast<int32_t>(VertexAttribute::BlendWeights);
constexpr int32_t kIndices = static_cast<int32_t>(VertexAttribute::BlendIndices);
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);
constexpr uint8_t kUInt32 = static_cast<uint8_t>(VertexFormat::UInt32);

// The bone stream holds exactly the weight and index channels (or only the index channel when
// weights are not wanted), weights first at the stream start, both with the given dimension.
bool StreamIsDirectBoneView(const VertexData& data, int32_t dimension, bool withWeights)
{
    const ChannelInfo& indices = data.m_Channels[kIndices];
    const VertexStreamInfo& stream = data.m_Streams[indices.stream & 3];
    if (!withWeights)
        return stream.channelMask == (1u << kIndices) && indices.format == kUInt32 &&
               indices.GetDimension() == dimension && indices.offset == 0;
    const ChannelInfo& weights = data.m_Channels[kWeights];
    return stream.channelMask == ((1u << kIndices) | (1u << kWeights)) && weights.stream == indices.stream &&
           weights.offset == 0 && weights.format == kFloat32 && weights.GetDimension() == dimension &&
           indices.format == kUInt32 && indices.GetDimension() == dimension && indices.offset == dimension * 4;
}
} // namespace SharedMeshDataCpp

VertexLayout MakeBoneWeights4Layout(uint32_t vertexCount)
{
    using namespace SharedMeshDataCpp;
    VertexLayout layout;
    layout.m_Channels[kWeights] = ChannelInfo{0, 0, kFloat32, 4};
    layout.m_Channels[kIndices] = ChannelInfo{0, 16, kUInt32, 4};
    layout.m_VertexCount = vertexCount;
    layout.UpdateStreams();
    return layout;
}

void AppendIndex(dynamic_array<uint8_t>& buffer, uint32_t index, uint32_t indexSize)
{
    uint8_t bytes[4];
    if (indexSize == 4)
        std::memcpy(bytes, &index, 4);
    else
    {
        const uint16_t narrow = static_cast<uint16_t>(index);
        std::memcpy(bytes, &narrow, 2);
    }
    buffer.insert(buffer.end(), bytes, bytes + indexSize);
}

SharedMeshData::SharedMeshData(MemLabelId label)
    : m_VertexData(label), m_IndexBuffer(label), m_SubMeshes(label), m_BindPoses(label), m_OneBoneCache(label),
      m_TwoBoneCache(label), m_FourBoneCache(label), m_VariableBoneCountWeights(label), m_Label(label)
{
}

SharedMeshData* SharedMeshData::Create(MemLabelId label)
{
    return QUARN_NEW_ARGS(SharedMeshData, label, label);
}

SharedMeshData* SharedMeshData::Clone() const
{
    SharedMeshData* copy = Create(m_Label);
    copy->m_VertexData = m_VertexData;
    copy->m_IndexBuffer = m_IndexBuffer;
    copy->m_SubMeshes = m_SubMeshes;
    copy->m_BindPoses = m_BindPoses;
    copy->m_OneBoneCache = m_OneBoneCache;
    copy->m_TwoBoneCache = m_TwoBoneCache;
    copy->m_FourBoneCache = m_FourBoneCache;
    copy->m_VariableBoneCountWeights = m_VariableBoneCountWeights;
    copy->m_IndexFormat = m_IndexFormat;
    copy->m_BlendShapes = m_BlendShapes;
    return copy;
}

SharedMeshData* SharedMeshData::CloneKeptByClear() const
{
    SharedMeshData* copy = Create(m_Label);
    if (m_VertexData.GetVertexCount() == 0)
        copy->m_VertexData = m_VertexData;
    else
    {
        VertexData layout(m_VertexData.GetLabel());
        static_cast<VertexLayout&>(layout) = m_VertexData;
        copy->m_VertexData.Swap(layout);
    }
    copy->m_BindPoses = m_BindPoses;
    copy->m_IndexFormat = m_IndexFormat;
    return copy;
}

void SharedMeshData::Release(int32_t count)
{
    // Acquire for the last owner (as SharedObject::Release).
    if (m_RefCount.fetch_sub(count, std::memory_order_acq_rel) == count)
    {
        const MemLabelId label = m_Label;
        QUARN_DELETE(this, label);
    }
}

uint32_t SharedMeshData::GetIndex(size_t i) const
{
    if (m_IndexFormat == IndexFormat::UInt32)
    {
        uint32_t v;
        std::memcpy(&v, m_IndexBuffer.data() + i * 4, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, m_IndexBuffer.data() + i * 2, 2);
    return v;
}

bool SharedMeshData::HasBoneWeights() const
{
    return m_VertexData.HasChannel(VertexAttribute::BlendIndices) || !m_VariableBoneCountWeights.empty();
}

void SharedMeshData::ClearBoneCaches()
{
    m_OneBoneCache.clear();
    m_TwoBoneCache.clear();
    m_FourBoneCache.clear();
}

const BoneWeights4* SharedMeshData::GetFourBoneView()
{
    using namespace SharedMeshDataCpp;
    const uint32_t n = m_VertexData.GetVertexCount();
    if (m_VertexData.GetData() != nullptr && StreamIsDirectBoneView(m_VertexData, 4, true))
        return reinterpret_cast<const BoneWeights4*>(m_VertexData.GetData() + m_VertexData.GetChannelOffset(kIndices) -
                                                     m_VertexData.m_Channels[kIndices].offset);
    if (m_FourBoneCache.size() == n)
        return m_FourBoneCache.data();
    m_FourBoneCache.resize_initialized(n, BoneWeights4{});
    if (m_VertexData.GetData() == nullptr)
        return m_FourBoneCache.data();
    const VertexLayout layout = MakeBoneWeights4Layout(n);
    const uint32_t mask = m_VertexData.GetChannelMask() & ((1u << kWeights) | (1u << kIndices));
    ConvertVertexChannels(n, mask, m_VertexData, m_VertexData.GetData(), layout,
                          reinterpret_cast<uint8_t*>(m_FourBoneCache.data()));
    if (!m_VertexData.HasChannel(VertexAttribute::BlendWeights))
        for (BoneWeights4& record : m_FourBoneCache)
            record.weight[0] = 1.0f;
    return m_FourBoneCache.data();
}

const void* SharedMeshData::GetBoneWeights(int32_t bonesPerVertex, size_t& byteSize)
{
    using namespace SharedMeshDataCpp;
    byteSize = 0;
    const uint32_t n = m_VertexData.GetVertexCount();
    if (bonesPerVertex == 255)
    {
        if (m_VariableBoneCountWeights.empty())
            return nullptr;
        byteSize = m_VariableBoneCountWeights.size() * 4;
        return m_VariableBoneCountWeights.data();
    }
    if (!HasBoneWeights())
        return nullptr;
    QUARN_FAIL_RETURN_IF(bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4, nullptr,
                         "Unknown bonesPerVertex in GetBoneWeights()");
    byteSize = static_cast<size_t>(n) * (bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32);
    if (!m_VariableBoneCountWeights.empty())
    {
        // Each vertex takes its first influences in stored order, renormalised.
        const size_t starts = static_cast<size_t>(n) + 1;
        const uint32_t* table = m_VariableBoneCountWeights.data();
        const size_t size = m_VariableBoneCountWeights.size();
        auto influences = [&](uint32_t v, BoneWeights4& record, int32_t slots)
        {
            record = BoneWeights4{};
            if (starts > size)
                return;
            const uint32_t first = std::min<uint32_t>(table[v], static_cast<uint32_t>(size - starts));
            const uint32_t last =
                std::min<uint32_t>(std::max(table[v + 1], first), static_cast<uint32_t>(size - starts));
            const int32_t taken = std::min<int32_t>(slots, static_cast<int32_t>(last - first));
            float total = 0;
            for (int32_t s = 0; s < taken; ++s)
            {
                const uint32_t entry = table[starts + first + s];
                record.boneIndex[s] = entry & 0xFFFF;
                record.weight[s] = static_cast<float>(entry >> 16) / 65535.0f;
                total += record.weight[s];
            }
            for (int32_t s = 0; s < taken && total > 0; ++s)
                record.weight[s] /= total;
        };
        BoneWeights4 record;
        if (bonesPerVertex == 4)
        {
            if (m_FourBoneCache.size() != n)
            {
                m_FourBoneCache.resize_uninitialized(n);
                for (uint32_t v = 0; v < n; ++v)
                    influences(v, m_FourBoneCache[v], 4);
            }
            return m_FourBoneCache.data();
        }
        if (bonesPerVertex == 2)
        {
            if (m_TwoBoneCache.size() != n)
            {
                m_TwoBoneCache.resize_uninitialized(n);
                for (uint32_t v = 0; v < n; ++v)
                {
                    influences(v, record, 2);
                    m_TwoBoneCache[v] =
                        BoneWeights2{{record.weight[0], record.weight[1]}, {record.boneIndex[0], record.boneIndex[1]}};
                }
            }
            return m_TwoBoneCache.data();
        }
        if (m_OneBoneCache.size() != n)
        {
            m_OneBoneCache.resize_uninitialized(n);
            for (uint32_t v = 0; v < n; ++v)
            {
                influences(v, record, 1);
                m_OneBoneCache[v] = record.boneIndex[0];
            }
        }
        return m_OneBoneCache.data();
    }
    if (bonesPerVertex == 4)
        return GetFourBoneView();
    const uint8_t* data = m_VertexData.GetData();
    if (bonesPerVertex == 2)
    {
        if (data != nullptr && StreamIsDirectBoneView(m_VertexData, 2, true))
            return data + m_VertexData.GetChannelOffset(kWeights);
        if (m_TwoBoneCache.size() != n)
        {
            const BoneWeights4* view = GetFourBoneView();
            m_TwoBoneCache.resize_uninitialized(n);
            for (uint32_t v = 0; v < n; ++v)
            {
                const float sum = view[v].weight[0] + view[v].weight[1];
                m_TwoBoneCache[v] =
                    BoneWeights2{{sum > 0 ? view[v].weight[0] / sum : 0.0f, sum > 0 ? view[v].weight[1] / sum : 0.0f},
                                 {view[v].boneIndex[0], view[v].boneIndex[1]}};
            }
        }
        return m_TwoBoneCache.data();
    }
    if (data != nullptr && StreamIsDirectBoneView(m_VertexData, 1, false))
        return data + m_VertexData.GetChannelOffset(kIndices);
    if (m_OneBoneCache.size() != n)
    {
        const BoneWeights4* view = GetFourBoneView();
        m_OneBoneCache.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
            m_OneBoneCache[v] = view[v].boneIndex[0];
    }
    return m_OneBoneCache.data();
}
