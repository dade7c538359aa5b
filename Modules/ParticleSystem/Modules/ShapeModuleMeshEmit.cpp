// Emission from mesh and sprite sources: particles born on a vertex, on an edge or inside a triangle of
// the held mesh data, leaving along its normal, coloured by its vertex or material colour and the
// module's texture, four particles a group.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ShapeModuleMeshEmitCpp
{
constexpr int kLanes = RandLanes::kLaneCount;
// The first float above 100, given by its bits so that the value stays exact. It is written as the
// age of a particle whose final colour has zero alpha.
constexpr float kDiscardedAge = std::bit_cast<float>(0x42C80001u);
// About 0.9999. Scaling by it before the fraction is taken keeps a coordinate of exactly 1 at the
// far edge of the texture, where a plain fraction would send it back to 0.
constexpr float kUVWrap = std::bit_cast<float>(0x3F7FF972u);
// About -0.000001. It holds the turning point of the ping-pong just under 1, so that the floor
// which follows does not turn it into 0.
constexpr float kPingPongEdge = std::bit_cast<float>(0xB58637BDu);
constexpr float kFloatColors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr uint8_t kByteColors[4] = {255, 255, 255, 255};
constexpr float kDefaultNormal[3] = {0.0f, 0.0f, 1.0f};
constexpr float kZeroUV[2] = {0.0f, 0.0f};

// One vertex stream: element i starts at data + stride * i. Stride 0 marks a constant, where each
// index reads the same value, and later code also tests it to learn that the stream is missing.
struct Channel
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
};

// What every group of one call reads.
struct MeshSource
{
    Channel position, normal, uv, color;
    uint32_t vertexCount = 0;
    // The three pointers refer to the module's own arrays and own nothing, so a MeshSource must
    // not outlive the call that fills it.
    const dynamic_array<MeshSampleRecord>* records = nullptr;
    const dynamic_array<AreaLookupEntry>* lookup = nullptr;
    const dynamic_array<ColorRGBA32>* subMeshColors = nullptr;
    float totalWeight = 0.0f;
    // How many corners of a record take part: it is the modulus for picking a random corner, and 3
    // makes edge placement walk all three sides instead of one.
    int32_t kind = 3;
    float normalOffset = 0.0f;
    ShapeTextureSampler sampler;
    const SkinJobData* skin = nullptr; // skinned sources only
};

// One group in flight: position, direction, colour and texture coordinates per lane. The direction
// starts as the vertex normal and is not normalised in this file.
struct Slots
{
    Vector3f p[kLanes], d[kLanes];
    ColorRGBA32 c[kLanes];
    // Zeroed because FetchMeshVertices fills these only when a texture is active, while
    // BlendCorners reads them either way.
    float u[kLanes] = {}, v[kLanes] = {};
};

// Falls back to a constant with stride 0 when the attribute or the whole buffer is missing. The
// fallback must be as wide as what the reader copies and must outlive the source, hence the
// namespace constants.
Channel ChannelOf(const VertexData& data, VertexAttribute channel, const void* fallback)
{
    const ChannelInfo& info = data.GetChannel(channel);
    if (!info.IsPresent() || data.GetData() == nullptr)
        return Channel{static_cast<const uint8_t*>(fallback), 0};
    const auto c = static_cast<int32_t>(channel);
    return Channel{data.GetData() + data.GetChannelOffset(c), data.GetChannelStride(c)};
}

uint8_t FloatToByte(float x)
{
    // Adding 0.5 makes the cast round to nearest: 0.5 gives 127.5 + 0.5 = 128. Clamping first
    // keeps the result within a byte.
    return static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Colors must match the real layout of the stream, since four bytes are read in one case and
// sixteen in the other. With stride 0 the index drops out and the constant is returned.
template <MeshColorFormat Colors> ColorRGBA32 ReadColor(const MeshSource& s, uint32_t i)
{
    const uint8_t* at = s.color.data + static_cast<size_t>(s.color.stride) * i;
    if constexpr (Colors == MeshColorFormat::ByteColors)
        return ColorRGBA32(at[0], at[1], at[2], at[3]);
    float f[4];
    // Copied rather than read through a float pointer, because a byte stream with any offset and
    // stride need not be aligned for floats.
    std::memcpy(f, at, sizeof(f));
    return ColorRGBA32(FloatToByte(f[0]), FloatToByte(f[1]), FloatToByte(f[2]), FloatToByte(f[3]));
}

Vector3f ReadVector(const Channel& channel, uint32_t i)
{
    float v[3];
    std::memcpy(v, channel.data + static_cast<size_t>(channel.stride) * i, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

void AddWeightedMatrix(Matrix4x4f& k, const SkinJobData& skin, uint32_t bone, float weight)
{
    // The index is unsigned, so a negative one converted on the way in becomes huge and is dropped
    // by the same test.
    if (bone >= static_cast<uint32_t>(skin.boneCount))
        return; // an influence past the bones adds nothing
    const Matrix4x4f& b = skin.skinMatrices[bone];
    for (int e = 0; e < 16; ++e)
        k.m_Data[e] += weight * b.m_Data[e];
}

// The skinning matrix of each of four vertices, by the skin's bones per vertex.
void BlendSkinMatrices(const SkinJobData& skin, const uint32_t (&vertex)[kLanes], Matrix4x4f (&out)[kLanes])
{
    constexpr float kInverse65535 = std::bit_cast<float>(0x37800080u);
    for (int j = 0; j < kLanes; ++j)
    {
        Matrix4x4f& k = out[j];
        // The weighted matrices are summed into this one, so it must start at zero. A vertex with
        // no usable influence keeps a zero matrix.
        for (float& e : k.m_Data)
            e = 0.0f;
        const uint32_t v = vertex[j];
        switch (skin.bonesPerVertex)
        {
        case 4: {
            const auto* w = static_cast<const BoneWeights4*>(skin.boneInfluences) + v;
            for (int b = 0; b < 4; ++b)
                AddWeightedMatrix(k, skin, w->boneIndex[b], w->weight[b]);
            break;
        }
        case 2: {
            const auto* w = static_cast<const BoneWeights2*>(skin.boneInfluences) + v;
            for (int b = 0; b < 2; ++b)
                AddWeightedMatrix(k, skin, w->boneIndex[b], w->weight[b]);
            break;
        }
        case 1: AddWeightedMatrix(k, skin, static_cast<const uint32_t*>(skin.boneInfluences)[v], 1.0f); break;
        // The remaining layout is one table of 32-bit words. Entries v and v + 1 give the start
        // and end of the influences of vertex v within the same table, so there must be one more
        // offset than vertices. Each influence holds the bone in its low 16 bits and the weight in
        // its high 16: 0x80000003 is bone 3 at 32768 / 65535, about 0.5.
        default: {
            const auto* table = static_cast<const uint32_t*>(skin.boneInfluences);
            for (uint32_t e = table[v]; e < table[v + 1]; ++e)
                AddWeightedMatrix(k, skin, table[e] & 0xFFFFu, static_cast<float>(table[e] >> 16) * kInverse65535);
            break;
        }
        }
    }
}

// A skinned source's blend shapes, then its bones, at four fetched vertices.
void SkinSlots(const SkinJobData& skin, const uint32_t (&index)[kLanes], Slots& out)
{
    // Blend shapes come first because they change the vertex in its unskinned pose. The bone
    // matrices must then act on the changed position and normal.
    if (skin.blendShapes != nullptr && skin.blendShapeWeightCount > 0)
    {
        int32_t vertices[kLanes];
        float positions[12], normals[12];
        for (int j = 0; j < kLanes; ++j)
        {
            vertices[j] = static_cast<int32_t>(index[j]);
            // Regrouped by component, four x, then four y, then four z: the y of lane 2 sits at 4
            // * 1 + 2 = 6. The copy back below uses the same layout.
            for (int c = 0; c < 3; ++c)
                positions[4 * c + j] = out.p[j][c], normals[4 * c + j] = out.d[j][c];
        }
        ApplyBlendShapesToSamples(skin, vertices, positions, normals);
        for (int j = 0; j < kLanes; ++j)
            for (int c = 0; c < 3; ++c)
                out.p[j][c] = positions[4 * c + j], out.d[j][c] = normals[4 * c + j];
    }
    // Without bone data the vertices keep the blend shape result. This also keeps a count of 0
    // from reaching the table layout in BlendSkinMatrices.
    if (skin.bonesPerVertex == 0 || skin.skinMatrices == nullptr || skin.boneInfluences == nullptr)
        return;
    Matrix4x4f k[kLanes];
    BlendSkinMatrices(skin, index, k);
    for (int j = 0; j < kLanes; ++j)
    {
        out.p[j] = k[j].MultiplyPoint3(out.p[j]);
        out.d[j] = k[j].MultiplyVector3(out.d[j]);
    }
}

// Position, normal, colour and (with a texture) texture coordinates of four vertices, skinned for
// skinned sources. Indices past the vertex data read vertex 0.
template <MeshColorFormat Colors>
void FetchMeshVertices(const MeshSource& s, const uint32_t (&requested)[kLanes], Slots& out)
{
    uint32_t index[kLanes];
    // The substitute vertex 0 exists because EmitFromMesh returns early for a mesh without
    // vertices.
    for (int j = 0; j < kLanes; ++j)
        index[j] = requested[j] < s.vertexCount ? requested[j] : 0;
    for (int j = 0; j < kLanes; ++j)
    {
        const uint32_t i = index[j];
        out.p[j] = ReadVector(s.position, i);
        out.d[j] = ReadVector(s.normal, i);
        out.c[j] = ReadColor<Colors>(s, i);
        if (s.sampler.IsActive())
        {
            float uv[2];
            std::memcpy(uv, s.uv.data + static_cast<size_t>(s.uv.stride) * i, sizeof(uv));
            out.u[j] = uv[0];
            out.v[j] = uv[1];
        }
    }
    // The skin's arrays are indexed by mesh vertex, so it is used only if it covers at least as
    // many vertices as the mesh. Otherwise the vertices stay unskinned.
    if (s.skin != nullptr && static_cast<uint32_t>(s.skin->vertexCount) >= s.vertexCount)
        SkinSlots(*s.skin, index, out);
}

// The texture and normal-offset steps every placement ends with.
void FinishSlots(const MeshSource& s, Slots& slots)
{
    if (s.sampler.IsActive())
    {
        float u[kLanes], v[kLanes];
        for (int j = 0; j < kLanes; ++j)
        {
            // Subtracting the floor wraps negative coordinates too: -0.25 scales to about
            // -0.249975 and becomes 0.750025. A coordinate of 1 stays at 0.9999.
            u[j] = slots.u[j] * kUVWrap - std::floor(slots.u[j] * kUVWrap);
            v[j] = slots.v[j] * kUVWrap - std::floor(slots.v[j] * kUVWrap);
        }
        ColorRGBA32 texels[kLanes];
        s.sampler.Sample(u, v, texels);
        for (int j = 0; j < kLanes; ++j)
            slots.c[j] = MultiplyColorBytes(slots.c[j], texels[j]);
    }
    // The direction is used at the length it has, so a blended normal shorter than 1 moves the
    // particle by less than the full offset.
    for (int j = 0; j < kLanes; ++j)
        slots.p[j] = slots.p[j] + slots.d[j] * s.normalOffset;
}

// Stands in for the vertex colour when the colour stream has stride 0. A negative slot reads entry
// 0, and a slot past the list gives white, which leaves the texture colour to decide.
ColorRGBA32 SubMeshColor(const MeshSource& s, const MeshSampleRecord& record)
{
    const auto slot = static_cast<size_t>(std::max(record.subMeshSlot, 0));
    return slot < s.subMeshColors->size() ? (*s.subMeshColors)[slot] : ColorRGBA32(255, 255, 255, 255);
}

// Picks a record, then one of its corners. Records are equally likely whatever their weight, so a
// vertex shared by several records comes up more often. The record list must not be empty, as its
// size is the modulus.
template <MeshColorFormat Colors> void EmitMeshRandomVertex(const MeshSource& s, RandLanes& random, Slots& out)
{
    uint32_t pick[kLanes], corner[kLanes], index[kLanes];
    random.Get(pick);
    random.Get(corner);
    const MeshSampleRecord* chosen[kLanes];
    for (int j = 0; j < kLanes; ++j)
    {
        const MeshSampleRecord& record = (*s.records)[pick[j] % s.records->size()];
        chosen[j] = &record;
        const uint32_t k = corner[j] % static_cast<uint32_t>(std::max(s.kind, 1));
        index[j] = k == 0 ? record.index0 : (k == 1 ? record.index1 : record.index2);
    }
    FetchMeshVertices<Colors>(s, index, out);
    // Replaces the white fallback before FinishSlots runs, so that the texture is multiplied into
    // the sub-mesh colour.
    if (s.color.stride == 0)
        for (int j = 0; j < kLanes; ++j)
            out.c[j] = SubMeshColor(s, *chosen[j]);
    FinishSlots(s, out);
}

// No record is chosen on this path, so without a colour stream the lanes keep the white fallback
// and not a sub-mesh colour.
template <MeshColorFormat Colors>
void EmitMeshVertexByIndex(const MeshSource& s, const uint32_t (&index)[kLanes], Slots& out)
{
    FetchMeshVertices<Colors>(s, index, out);
    FinishSlots(s, out);
}

// The record at cumulative weight f x total, and the fraction within it; record 0 at 0 past the end.
size_t ChooseRecord(const MeshSource& s, float f, float& fraction)
{
    const dynamic_array<MeshSampleRecord>& records = *s.records;
    const float t = f * s.totalWeight;
    size_t j = 0;
    float c = 0.0f;
    // The lookup only gives a starting point near the target: a record and the summed weight of
    // the records before it. With no lookup the search starts at record 0 with a sum of 0 and
    // finds the same place in more steps.
    if (const size_t h = s.lookup->size(); h > 0)
    {
        const float scaled = f * static_cast<float>(h);
        const float sigma = scaled < 0.0f ? -8388608.0f : 8388608.0f;
        // Adding and removing 2^23 rounds to the nearest whole number, since floats of that size
        // have no fraction bits. It relies on the two operations not being folded away. With 4
        // entries, f = 0.6 gives 2.4 and entry 2, while f = 0.95 gives 3.8, rounds to 4 and is
        // limited to entry 3.
        const float rounded = (scaled + sigma) - sigma;
        const auto i = static_cast<size_t>(std::max(std::min(rounded, static_cast<float>(h - 1)), 0.0f));
        j = static_cast<size_t>(std::max((*s.lookup)[i].recordIndex, 0));
        c = (*s.lookup)[i].cumulativeWeight;
    }
    // The start lies at or before the target, so walk forward. With weights 1, 2, 1 and f = 0.5
    // the target is 2: the sum reaches 1, then 3, which picks record 1 with fraction (2 - 1) / 2 =
    // 0.5.
    if (c <= t)
    {
        for (; j < records.size(); ++j)
        {
            c += records[j].weight;
            if (t <= c)
            {
                // A record of zero weight can be hit exactly on its boundary, and the test avoids
                // dividing by zero there.
                fraction = records[j].weight > 0.0f ? (t - (c - records[j].weight)) / records[j].weight : 0.0f;
                return j;
            }
        }
    }
    else
    {
        // The start lies beyond the target, so take weights off until the sum drops below it. From
        // record 2 with sum 3 and target 2, removing weight 2 leaves 1, giving record 1 at 0.5 as
        // the forward walk does. The min keeps a start past the list in range.
        for (size_t k = std::min(j, records.size()); k-- > 0;)
        {
            c -= records[k].weight;
            if (c < t)
            {
                fraction = records[k].weight > 0.0f ? (t - c) / records[k].weight : 0.0f;
                return k;
            }
        }
    }
    fraction = 0.0f;
    // Also reached by the backward walk for a target of 0, as no sum falls below it. Callers use
    // the result as an index, so the list needs at least one record.
    return 0;
}

ColorRGBA32 WeightedByte(ColorRGBA32 c, float w)
{
    // The weight is cut down to a byte, not rounded: 0.5 becomes 127, so two halves add up to 254
    // of 255.
    const auto b = static_cast<uint8_t>(std::clamp(w, 0.0f, 1.0f) * 255.0f);
    return MultiplyColorBytes(c, ColorRGBA32(b, b, b, b));
}

ColorRGBA32 AddSaturated(ColorRGBA32 a, ColorRGBA32 b)
{
    // The bytes are added as int, so 200 + 100 is capped at 255 instead of wrapping to 44.
    auto add = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::min(255, x + y)); };
    return ColorRGBA32(add(a.r, b.r), add(a.g, b.g), add(a.b, b.b), add(a.a, b.a));
}

// Blends the three corners of each slot's record by the weights.
template <MeshColorFormat Colors>
void BlendCorners(const MeshSource& s, const MeshSampleRecord* const (&chosen)[kLanes], const float (&w)[3][kLanes],
                  Slots& out)
{
    Slots corners[3];
    for (int k = 0; k < 3; ++k)
    {
        uint32_t index[kLanes];
        for (int j = 0; j < kLanes; ++j)
            index[j] = k == 0 ? chosen[j]->index0 : (k == 1 ? chosen[j]->index1 : chosen[j]->index2);
        FetchMeshVertices<Colors>(s, index, corners[k]);
    }
    for (int j = 0; j < kLanes; ++j)
    {
        out.p[j] = corners[0].p[j] * w[0][j] + corners[1].p[j] * w[1][j] + corners[2].p[j] * w[2][j];
        out.d[j] = corners[0].d[j] * w[0][j] + corners[1].d[j] * w[1][j] + corners[2].d[j] * w[2][j];
        out.u[j] = corners[0].u[j] * w[0][j] + corners[1].u[j] * w[1][j] + corners[2].u[j] * w[2][j];
        out.v[j] = corners[0].v[j] * w[0][j] + corners[1].v[j] * w[1][j] + corners[2].v[j] * w[2][j];
        if (s.color.stride == 0)
            out.c[j] = SubMeshColor(s, *chosen[j]);
        else
            out.c[j] = AddSaturated(AddSaturated(WeightedByte(corners[0].c[j], w[0][j]), WeightedByte(corners[1].c[j], w[1][j])),
                                    WeightedByte(corners[2].c[j], w[2][j]));
    }
    FinishSlots(s, out);
}

// The fraction left over from choosing the record becomes the place along its outline, so one
// value per lane settles both.
template <MeshColorFormat Colors> void EmitMeshEdge(const MeshSource& s, const float (&f)[kLanes], Slots& out)
{
    const MeshSampleRecord* chosen[kLanes];
    float w[3][kLanes];
    for (int j = 0; j < kLanes; ++j)
    {
        float phi = 0.0f;
        chosen[j] = &(*s.records)[ChooseRecord(s, f[j], phi)];
        const float o = s.kind == 3 ? 3.0f * phi : phi;
        auto clamp01 = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
        // For a triangle o runs from 0 to 3, one unit per side: corner 0 to 1, 1 to 2, then 2 back
        // to 0. A fraction of 0.5 gives o = 1.5 and weights 0, 0.5, 0.5, the middle of the second
        // side. Sides get equal shares whatever their length. For other kinds o stays within 0 to
        // 1, so only corners 0 and 1 count.
        w[0][j] = clamp01(o - 2.0f) + clamp01(1.0f - o);
        w[1][j] = clamp01(o) - clamp01(o - 1.0f);
        w[2][j] = clamp01(o - 1.0f) - clamp01(o - 2.0f);
    }
    BlendCorners<Colors>(s, chosen, w, out);
}

template <MeshColorFormat Colors>
void EmitMeshTriangle(const MeshSource& s, const float (&f)[kLanes], RandLanes& random, Slots& out)
{
    float w1[kLanes], w2[kLanes];
    random.GetFloat(w1);
    random.GetFloat(w2);
    const MeshSampleRecord* chosen[kLanes];
    float w[3][kLanes];
    for (int j = 0; j < kLanes; ++j)
    {
        float phi = 0.0f;
        chosen[j] = &(*s.records)[ChooseRecord(s, f[j], phi)];
        // Two free values cover a square, and half of it lies outside the triangle. Mirroring that
        // half back keeps the spread even: 0.7 and 0.6 become 0.3 and 0.4, leaving 0.3 for the
        // third corner.
        const bool outside = w1[j] + w2[j] > 1.0f;
        const float a = outside ? 1.0f - w1[j] : w1[j];
        const float b = outside ? 1.0f - w2[j] : w2[j];
        w[0][j] = a;
        w[1][j] = b;
        w[2][j] = 1.0f - a - b;
    }
    BlendCorners<Colors>(s, chosen, w, out);
}

// The constant has to match the layout ReadColor expects for the same Colors, as the float version
// copies sixteen bytes.
template <MeshColorFormat Colors> const void* WhiteColor()
{
    if constexpr (Colors == MeshColorFormat::ByteColors)
        return kByteColors;
    return kFloatColors;
}
} // namespace ShapeModuleMeshEmitCpp

// Places the particles from first up to the current count, which must already exist. Each group
// fills its lanes by placement mode, passes through FinalizeShapeEmission and then has its colour
// multiplied in.
template <MeshColorFormat Colors>
void ShapeModule::EmitFromMesh(ParticleSystemParticles& particles, ShapeEmissionTiming timing,
                               const ShapeEmitterMatrix& emitter, const ShapeEmitterMatrix& shape,
                               const Vector3f& translation, size_t first, const ShapeFinishSettings& finish)
{
    using namespace ShapeModuleMeshEmitCpp;
    const SharedMeshData* data = m_HeldMeshData.Get();
    if (data == nullptr || m_SampleRecords.empty())
        return;
    const VertexData& vertices = data->m_VertexData;
    MeshSource s;
    // The fallback holds two floats but a position needs three. It is never read, because its
    // stride of 0 makes the check below return.
    s.position = ChannelOf(vertices, VertexAttribute::Position, kZeroUV);
    s.normal = ChannelOf(vertices, VertexAttribute::Normal, kDefaultNormal);
    // The clamp keeps the sum within the UV attributes, whatever the module's setting holds.
    s.uv = ChannelOf(vertices, static_cast<VertexAttribute>(static_cast<int32_t>(VertexAttribute::UV0) +
                                                             std::clamp(m_TextureUVChannel, 0, kMaxUVChannel)),
                     kZeroUV);
    s.color = m_UseMeshColors ? ChannelOf(vertices, VertexAttribute::Color, WhiteColor<Colors>())
                              : Channel{static_cast<const uint8_t*>(WhiteColor<Colors>()), 0};
    s.vertexCount = vertices.GetVertexCount();
    s.records = &m_SampleRecords;
    s.lookup = &m_AreaLookup;
    s.subMeshColors = &m_SubMeshColors;
    s.totalWeight = m_TotalWeight;
    s.kind = m_RecordKind;
    s.normalOffset = m_MeshNormalOffset;
    s.sampler.Setup(*this);
    s.skin = type == ShapeType::SkinnedMeshRenderer ? m_HeldSkinData.Get() : nullptr;
    if (s.position.stride == 0 || s.vertexCount == 0)
        return;

    // Base of the vertex walk in the loop and ping-pong modes. It is read here and not advanced.
    const uint32_t counter = m_EmittedParticleCount;
    const float spread = m_MeshSpawn.spread;
    const ShapeSpeedAccumulator& spawn = m_MeshSpawnSpeed;
    const size_t end = particles.Count();
    for (size_t groupFirst = first; groupFirst < end; groupFirst += kLanes)
    {
        Slots slots;
        const auto group = static_cast<uint32_t>(groupFirst - first);
        float f[kLanes];
        // Spawn position of lane j, between the accumulator's current value at t = 0 and its
        // previous one at t = 1: from 2 and 1, t = 0.25 gives 1.75. A positive spread snaps down
        // to its multiples, so 0.6 at spread 0.25 becomes 0.5.
        auto timed = [&](int j) {
            const float t = std::clamp(timing.scale * (timing.offset + static_cast<float>(group + j)), 0.0f, 1.0f);
            const float value = spawn.current + (spawn.previous - spawn.current) * t;
            return spread > 0.0f ? spread * std::floor(value / spread) : value;
        };
        switch (placementMode)
        {
        case ShapePlacementMode::Vertex:
            if (m_MeshSpawn.mode == MultiModeParameterMode::Random)
                EmitMeshRandomVertex<Colors>(s, m_Random, slots);
            else
            {
                uint32_t index[kLanes];
                for (int j = 0; j < kLanes; ++j)
                {
                    const uint32_t k = counter + group + static_cast<uint32_t>(j);
                    const uint32_t n = s.vertexCount;
                    if (m_MeshSpawn.mode == MultiModeParameterMode::Loop)
                        index[j] = k % n;
                    else
                    {
                        // Runs up and back down with both ends repeated: four vertices give 0, 1,
                        // 2, 3, 3, 2, 1, 0. The period is computed in 64 bits so that doubling a
                        // large count cannot overflow.
                        const uint32_t m = static_cast<uint32_t>(k % (2ull * n));
                        index[j] = m < n ? m : 2 * n - 1 - m;
                    }
                }
                EmitMeshVertexByIndex<Colors>(s, index, slots);
            }
            break;
        case ShapePlacementMode::Edge:
            if (m_MeshSpawn.mode == MultiModeParameterMode::Random)
            {
                m_Random.GetFloat(f);
                for (float& value : f)
                    value = spread > 0.0f ? spread * std::floor(value / spread) : value;
            }
            else
                for (int j = 0; j < kLanes; ++j)
                {
                    float value = timed(j);
                    if (m_MeshSpawn.mode == MultiModeParameterMode::Loop)
                    {
                        // Keeps the fraction, and the next line lifts negative ones into range:
                        // -0.25 becomes 0.75.
                        value -= std::trunc(value);
                        f[j] = value < 0.0f ? value + 1.0f : value;
                        continue;
                    }
                    // Folds the value into a period of 2 and mirrors the second half: 1.25 becomes
                    // about 0.75, and 2.5 becomes 0.5. Exactly 1 becomes 0.999999, which the floor
                    // leaves alone.
                    float k = std::fabs(value - 2.0f * std::trunc(value * 0.5f));
                    if (k >= 1.0f)
                        k = (2.0f - k) + kPingPongEdge;
                    f[j] = k - std::floor(k);
                }
            EmitMeshEdge<Colors>(s, f, slots);
            break;
        case ShapePlacementMode::Triangle:
            // Chooses the triangle by weight. EmitMeshTriangle draws its two corner weights
            // afterwards, and changing that order changes the result for a given random state.
            // Spawn mode and spread have no effect here.
            m_Random.GetFloat(f);
            EmitMeshTriangle<Colors>(s, f, m_Random, slots);
            break;
        }
        FinalizeShapeEmission(emitter, shape, translation, particles, groupFirst, slots.p, slots.d, m_Random, finish);
        // The last group may have fewer than four particles, so colours are written only up to the
        // end.
        for (int j = 0; j < kLanes && groupFirst + j < end; ++j)
        {
            ColorRGBA32& color = particles.color[groupFirst + j];
            // Multiplied into the colour the particle already has, so an alpha of 0 from either
            // side can discard it.
            color = MultiplyColorBytes(color, slots.c[j]);
            if (color.a == 0)
                particles.age[groupFirst + j] = kDiscardedAge;
        }
    }
}

void ShapeModule::EmitFromMeshSource(ParticleSystemParticles& particles, ShapeEmissionTiming timing,
                                     const ShapeEmitterMatrix& emitter, const ShapeEmitterMatrix& shape,
                                     const Vector3f& translation, size_t first, const ShapeFinishSettings& finish)
{
    const SharedMeshData* data = m_HeldMeshData.Get();
    if (data == nullptr || m_SampleRecords.empty())
        return;
    const ChannelInfo& color = data->m_VertexData.GetChannel(VertexAttribute::Color);
    // The format is read without asking whether the channel is present. Either branch then works,
    // since the white fallback follows the same template argument.
    if (color.format == static_cast<uint8_t>(VertexFormat::Float32))
        EmitFromMesh<MeshColorFormat::FloatColors>(particles, timing, emitter, shape, translation, first, finish);
    else
        EmitFromMesh<MeshColorFormat::ByteColors>(particles, timing, emitter, shape, translation, first, finish);
}

// The template body is visible only in this source file, so both versions are instantiated here
// for other files to link against.
template void ShapeModule::EmitFromMesh<MeshColorFormat::FloatColors>(ParticleSystemParticles&, ShapeEmissionTiming,
                                                                       const ShapeEmitterMatrix&, const ShapeEmitterMatrix&,
                                                                       const Vector3f&, size_t, const ShapeFinishSettings&);
template void ShapeModule::EmitFromMesh<MeshColorFormat::ByteColors>(ParticleSystemParticles&, ShapeEmissionTiming,
                                                                      const ShapeEmitterMatrix&, const ShapeEmitterMatrix&,
                                                                      const Vector3f&, size_t, const ShapeFinishSettings&);
