#include "Game/LevelData/FieldValueStream.h"

#include "ScriptAPI/Core/Mesh.h"

#include <cstring>
#include <vector>

// The field value stream's form of a mesh: a flag (false: no mesh), each channel's element count and
// floats, the sub-mesh count, then each sub-mesh's index count, indices and topology.
namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;

namespace FieldValueStreamCpp
{
using QuarnEngine::Rendering::VertexAttribute;

// A mesh form's channels in their order, with the floats of one vertex each.
struct ChannelForm
{
    VertexAttribute attribute;
    int32_t floats;
};
constexpr ChannelForm kChannelForms[] = {{VertexAttribute::Position, 3},  {VertexAttribute::Color, 4},
                                         {VertexAttribute::Normal, 3},    {VertexAttribute::Tangent, 4},
                                         {VertexAttribute::TexCoord0, 2}, {VertexAttribute::TexCoord1, 2},
                                         {VertexAttribute::TexCoord2, 2}, {VertexAttribute::TexCoord3, 2}};
constexpr int32_t kChannelCount = static_cast<int32_t>(sizeof(kChannelForms) / sizeof(kChannelForms[0]));

// The floats a mesh's channels pass through between the mesh and the bytes, kept from one mesh to the
// next: new arrays each time are megabytes of fresh pages, which cost more than the copies. Only the
// front the current mesh wrote is ever read. Main thread, as the stream.
Ref<System::Array<float>> s_ChannelFloats;

System::Array<float>& ChannelFloats(int64_t count)
{
    if (s_ChannelFloats.IsNull() || s_ChannelFloats->Length() < count)
    {
        s_ChannelFloats = nullptr; // the old floats go before the new ones are taken
        s_ChannelFloats = System::Array<float>::New(static_cast<int32_t>(count));
    }
    return *s_ChannelFloats.Get();
}

// A channel of the floats as the array its setter takes.
template <class T> Ref<System::Array<T>> ArrayOfFloats(const float* floats, int32_t count)
{
    static_assert(sizeof(T) % sizeof(float) == 0, "a channel element is whole floats");
    Ref<System::Array<T>> values = System::Array<T>::New(count);
    if (count > 0)
        std::memcpy(values->Data(), floats, sizeof(T) * static_cast<size_t>(count));
    return values;
}

struct SubMeshRead
{
    Ref<System::Array<int32_t>> indices;
    int32_t topology = 0;
};

// A mesh's channels as read: each one's element count and floats (in kChannelForms' order).
struct ChannelsRead
{
    int32_t counts[kChannelCount] = {};
    const float* floats[kChannelCount] = {};

    bool AllOfOneLength() const
    {
        bool same = counts[0] > 0;
        for (int32_t count : counts)
            same = same && count == counts[0];
        return same;
    }
};

// Uneven channels set on a new mesh one by one, which refuses the uneven ones as a mesh's setters do
// (channels of one length go to the mesh whole, from the bytes).
void SetChannels(QuarnEngine::Mesh& mesh, const ChannelsRead& read)
{
    mesh.set_vertices(ArrayOfFloats<Vector3>(read.floats[0], read.counts[0]));
    mesh.set_colors(ArrayOfFloats<QuarnEngine::Color>(read.floats[1], read.counts[1]));
    mesh.set_normals(ArrayOfFloats<Vector3>(read.floats[2], read.counts[2]));
    mesh.set_tangents(ArrayOfFloats<Vector4>(read.floats[3], read.counts[3]));
    mesh.set_uv(ArrayOfFloats<Vector2>(read.floats[4], read.counts[4]));
    mesh.set_uv2(ArrayOfFloats<Vector2>(read.floats[5], read.counts[5]));
    mesh.set_uv3(ArrayOfFloats<Vector2>(read.floats[6], read.counts[6]));
    mesh.set_uv4(ArrayOfFloats<Vector2>(read.floats[7], read.counts[7]));
}

// The mesh's channels copied into the stream's room for them, which started unzeroed: a copy the mesh
// refuses (it writes nothing then) or that throws leaves the room zeroed, as a zeroed stream would hold.
void CopyChannelsOrZero(QuarnEngine::Mesh& mesh, const ScriptBindingRecords::MeshChannelCopy& copy,
                        const int32_t (&channelBytes)[kChannelCount])
{
    const auto zeroRoom = [&] {
        for (int32_t k = 0; k < copy.channelCount; ++k)
            std::memset(copy.destinations[k], 0, static_cast<size_t>(channelBytes[k]));
    };
    bool copied = false;
    try
    {
        copied = mesh.CopyChannels(copy);
    }
    catch (...)
    {
        zeroRoom();
        throw;
    }
    if (!copied)
        zeroRoom();
}
} // namespace FieldValueStreamCpp
using namespace FieldValueStreamCpp;

void FieldValueStream::WriteMesh(Ref<QuarnEngine::Mesh> value)
{
    if (!value)
    {
        WriteBool(false);
        return;
    }
    // The sizes are taken first, so that the stream grows once by the whole form instead of doubling
    // (and copying) its bytes again and again under a large mesh. A channel's count is the mesh's
    // vertex count where it has the channel; an unreadable mesh writes every channel empty (CopyChannel
    // logs each, in the getters' order, before the sub-meshes' own logs).
    const bool readable = value->get_canAccess();
    const int32_t vertexCount = readable ? value->get_vertexCount() : 0;
    int32_t counts[kChannelCount];
    size_t bytes = 1 + sizeof(int32_t);
    for (int32_t c = 0; c < kChannelCount; ++c)
    {
        const ChannelForm& form = kChannelForms[c];
        counts[c] = !readable ? value->CopyChannel(form.attribute, form.floats, ChannelFloats(0))
                    : value->HasVertexAttribute(form.attribute) ? vertexCount
                                                                : 0;
        bytes += sizeof(int32_t) + sizeof(float) * static_cast<size_t>(form.floats) * static_cast<size_t>(counts[c]);
    }
    const int32_t subMeshes = value->get_subMeshCount();
    std::vector<Ref<System::Array<int32_t>>> indices(static_cast<size_t>(subMeshes));
    for (int32_t i = 0; i < subMeshes; ++i)
    {
        indices[static_cast<size_t>(i)] = value->GetIndices(i);
        bytes += 2 * sizeof(int32_t) + sizeof(int32_t) * static_cast<size_t>(indices[static_cast<size_t>(i)]->Length());
    }
    FieldValueStream& stream = Stream();
    System::Collections::Generic::List<uint8_t>& buffered = stream.WritableBuffer();
    // Every byte of the room is written below (a channel the mesh does not copy is zeroed), so it starts
    // unzeroed: a mesh's form is megabytes.
    buffered.EnsureCapacityUnzeroed(buffered.Count() + static_cast<int32_t>(bytes));
    WriteBool(true);
    // Each channel's room is taken in the bytes after its count, and the mesh fills them all in one pass
    // over its vertices (the capacity taken above keeps every slot where it is).
    ScriptBindingRecords::MeshChannelCopy copy{};
    int32_t channelBytes[kChannelCount] = {};
    for (int32_t c = 0; c < kChannelCount; ++c)
    {
        const ChannelForm& form = kChannelForms[c];
        WriteInt32(counts[c]);
        if (counts[c] == 0)
            continue;
        channelBytes[copy.channelCount] = counts[c] * form.floats * static_cast<int32_t>(sizeof(float));
        copy.channels[copy.channelCount] = static_cast<int32_t>(form.attribute);
        copy.dimensions[copy.channelCount] = form.floats;
        copy.destinations[copy.channelCount] = buffered.AppendSlots(channelBytes[copy.channelCount]);
        ++copy.channelCount;
    }
    if (copy.channelCount > 0)
        CopyChannelsOrZero(*value.Get(), copy, channelBytes);
    WriteInt32(subMeshes);
    for (int32_t i = 0; i < subMeshes; ++i)
    {
        const Ref<System::Array<int32_t>>& subMesh = indices[static_cast<size_t>(i)];
        WriteInt32(subMesh->Length());
        stream.Append(subMesh->Data(), sizeof(int32_t) * static_cast<size_t>(subMesh->Length()));
        WriteInt32(static_cast<int32_t>(value->GetTopology(i)));
    }
}

Ref<QuarnEngine::Mesh> FieldValueStream::ReadMesh()
{
    if (!ReadBool())
        return nullptr;
    // The whole form is read first, so that bytes that do not read make no mesh; the channels' floats
    // are only passed over here and read once every count has been checked.
    FieldValueStream& stream = Stream();
    FieldValueStreamCpp::ChannelsRead channels;
    int32_t starts[kChannelCount];
    int64_t floatCount = 0;
    for (int32_t c = 0; c < kChannelCount; ++c)
    {
        const int32_t floatsEach = kChannelForms[c].floats;
        channels.counts[c] = ReadCount(floatsEach * 4);
        starts[c] = stream.position;
        stream.position += channels.counts[c] * floatsEach * 4;
        floatCount += static_cast<int64_t>(channels.counts[c]) * floatsEach;
    }
    // Each sub-mesh takes at least its index count and its topology.
    const int32_t subMeshCount = ReadCount(8);
    std::vector<SubMeshRead> subMeshes(static_cast<size_t>(subMeshCount));
    for (SubMeshRead& subMesh : subMeshes)
    {
        const int32_t count = ReadCount(4);
        subMesh.indices = System::Array<int32_t>::NewUnzeroed(count);
        stream.Take(subMesh.indices->Data(), sizeof(int32_t) * static_cast<size_t>(count));
        subMesh.topology = ReadInt32();
    }
    const Ref<System::Array<uint8_t>> bytes = stream.get_Bytes();
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    if (channels.AllOfOneLength())
    {
        // Every channel of one length: the mesh lays its vertices out from the bytes themselves.
        ScriptBindingRecords::MeshChannelBytes whole{};
        const uint8_t* data = bytes->Data();
        whole.positions = data + starts[0];
        whole.colors = data + starts[1];
        whole.normals = data + starts[2];
        whole.tangents = data + starts[3];
        for (int32_t set = 0; set < 4; ++set)
            whole.texCoords[set] = data + starts[4 + set];
        whole.vertexCount = channels.counts[0];
        mesh->SetChannelBytes(whole);
    }
    else
    {
        float* floats = ChannelFloats(floatCount).Data();
        for (int32_t c = 0; c < kChannelCount; ++c)
        {
            const size_t size =
                sizeof(float) * static_cast<size_t>(kChannelForms[c].floats) * static_cast<size_t>(channels.counts[c]);
            if (size > 0)
                std::memcpy(floats, bytes->Data() + starts[c], size);
            channels.floats[c] = floats;
            floats += size / sizeof(float);
        }
        FieldValueStreamCpp::SetChannels(*mesh, channels);
    }
    mesh->set_subMeshCount(subMeshCount);
    for (int32_t i = 0; i < subMeshCount; ++i)
        mesh->SetIndices(subMeshes[static_cast<size_t>(i)].indices,
                         static_cast<QuarnEngine::MeshTopology>(subMeshes[static_cast<size_t>(i)].topology), i);
    return mesh;
}
} // namespace Brenvik
