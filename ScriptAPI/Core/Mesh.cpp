/*
 * Gives scripts access to a mesh whose data lives on the native side; these methods hold no vertex
 * or index data themselves. Typed vertex properties funnel into ReadChannel and WriteChannel, and
 * array index setters into WriteIndices. Those paths first ask CanAccess, which logs an error for
 * an unreadable mesh, so a refused write is dropped and a refused read gives an empty result
 * without an exception. Lists are written from their own storage together with a count. The Ctor
 * must have run first, since it has the native side create the mesh.
 */
#include "ScriptAPI/Core/Mesh.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace QuarnEngine
{
namespace MeshCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// constinit makes the compiler reject a binding that would need code at start-up, so these objects
// are ready before other static initialisers run.
constinit InternalCall<Types::QuarnEngine_Mesh__Internal_Create> s_Create(
    "QuarnEngine.Mesh::Internal_Create(QuarnEngine.Mesh)");
constinit InternalCall<Types::QuarnEngine_Mesh__get_vertexCount> s_GetVertexCount("QuarnEngine.Mesh::get_vertexCount()");
constinit InternalCall<Types::QuarnEngine_Mesh__get_canAccess> s_GetCanAccess("QuarnEngine.Mesh::get_canAccess()");
constinit InternalCall<Types::QuarnEngine_Mesh__HasChannel> s_HasChannel(
    "QuarnEngine.Mesh::HasChannel(QuarnEngine.Rendering.VertexAttribute)");
constinit InternalCall<Types::QuarnEngine_Mesh__PrintErrorCantAccessChannel> s_PrintErrorCantAccessChannel(
    "QuarnEngine.Mesh::PrintErrorCantAccessChannel(QuarnEngine.Rendering.VertexAttribute)");
constinit InternalCall<Types::QuarnEngine_Mesh__SetArrayForChannelImpl> s_SetArrayForChannel(
    "QuarnEngine.Mesh::SetArrayForChannelImpl(QuarnEngine.Rendering.VertexAttribute,"
    "QuarnEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)");
// Takes the address of a whole record, as do the laid-out, quad, byte and copy bindings; one call
// carries what would otherwise be several channel calls.
constinit InternalCall<Types::QuarnEngine_Mesh__SetChannelArraysImpl> s_SetChannelArrays(
    "QuarnEngine.Mesh::SetChannelArraysImpl(QuarnEngine.Mesh/ChannelArrays&)");
constinit InternalCall<Types::QuarnEngine_Mesh__SetLaidOutChannelsImpl> s_SetLaidOutChannels(
    "QuarnEngine.Mesh::SetLaidOutChannelsImpl(QuarnEngine.Mesh/LaidOutChannels&)");
constinit InternalCall<Types::QuarnEngine_Mesh__SetQuadVerticesImpl> s_SetQuadVertices(
    "QuarnEngine.Mesh::SetQuadVerticesImpl(QuarnEngine.Mesh/QuadVertices&)");
constinit InternalCall<Types::QuarnEngine_Mesh__GetAllocArrayFromChannelImpl> s_GetAllocArrayFromChannel(
    "QuarnEngine.Mesh::GetAllocArrayFromChannelImpl(QuarnEngine.Rendering.VertexAttribute,"
    "QuarnEngine.Mesh/InternalVertexChannelType,System.Int32)");
constinit InternalCall<Types::QuarnEngine_Mesh__SetChannelBytesImpl> s_SetChannelBytes(
    "QuarnEngine.Mesh::SetChannelBytesImpl(QuarnEngine.Mesh/ChannelBytes&)");
constinit InternalCall<Types::QuarnEngine_Mesh__CopyChannelsImpl> s_CopyChannels(
    "QuarnEngine.Mesh::CopyChannelsImpl(QuarnEngine.Mesh/ChannelCopy&)");
constinit InternalCall<Types::QuarnEngine_Mesh__get_subMeshCount> s_GetSubMeshCount("QuarnEngine.Mesh::get_subMeshCount()");
constinit InternalCall<Types::QuarnEngine_Mesh__set_subMeshCount> s_SetSubMeshCount(
    "QuarnEngine.Mesh::set_subMeshCount(System.Int32)");
constinit InternalCall<Types::QuarnEngine_Mesh__SetIndicesImpl> s_SetIndices(
    "QuarnEngine.Mesh::SetIndicesImpl(System.Int32,QuarnEngine.MeshTopology,System.Array,System.Int32,System.Boolean,"
    "System.Int32)");
constinit InternalCall<Types::QuarnEngine_Mesh__GetIndicesImpl> s_GetIndices(
    "QuarnEngine.Mesh::GetIndicesImpl(System.Int32,System.Boolean)");
constinit InternalCall<Types::QuarnEngine_Mesh__GetTrianglesImpl> s_GetTriangles(
    "QuarnEngine.Mesh::GetTrianglesImpl(System.Int32,System.Boolean)");
constinit InternalCall<Types::QuarnEngine_Mesh__GetTopologyImpl> s_GetTopology(
    "QuarnEngine.Mesh::GetTopologyImpl(System.Int32)");
constinit InternalCall<Types::QuarnEngine_Mesh__ClearImpl> s_Clear("QuarnEngine.Mesh::ClearImpl(System.Boolean)");
constinit InternalCall<Types::QuarnEngine_Mesh__RecalculateBoundsImpl> s_RecalculateBounds(
    "QuarnEngine.Mesh::RecalculateBoundsImpl()");
constinit InternalCall<Types::QuarnEngine_Mesh__RecalculateNormalsImpl> s_RecalculateNormals(
    "QuarnEngine.Mesh::RecalculateNormalsImpl()");
constinit InternalCall<Types::QuarnEngine_Mesh__GetArrayFromChannelImpl> s_GetArrayFromChannel(
    "QuarnEngine.Mesh::GetArrayFromChannelImpl(QuarnEngine.Rendering.VertexAttribute,"
    "QuarnEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array)");
constinit InternalCall<Types::QuarnEngine_Mesh__CombineMeshesImpl> s_CombineMeshes(
    "QuarnEngine.Mesh::CombineMeshesImpl(QuarnEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)");

// Texture-coordinate sets a mesh can hold.
constexpr int32_t kTexCoordSets = 8;

// The channel type argument: float components (colours as four floats).
constexpr int32_t kFloatChannel = 0;

// A null reference becomes a null pointer, so the setters can forward it without touching an
// object.
template <class T> ScriptingArrayPtr ArrayOf(const ScriptRuntime::Ref<System::Array<T>>& values)
{
    return values.IsNull() ? nullptr : values->Object();
}

// The list's own storage: the channel and index setters take an array and a count, so a list's
// elements reach the mesh without a copy into an array of their length.
template <class T> ScriptingArrayPtr ArrayOf(const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& values)
{
    // The storage is usually longer than the list: five elements may sit in room for eight.
    // Callers must pass CountOf with it, never the array's length, or the unused slots would go to
    // the mesh too.
    return values.IsNull() ? nullptr : ArrayOf(values->ItemsArray());
}

// Zero for a null list, which agrees with the null pointer ArrayOf gives for it.
template <class T> int32_t CountOf(const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& values)
{
    return values.IsNull() ? 0 : values->Count();
}

// The enumerator's number is what the natives take, and also the base for the arithmetic that
// picks a texture-coordinate set.
int32_t ChannelOf(Rendering::VertexAttribute attribute)
{
    return static_cast<int32_t>(attribute);
}
} // namespace MeshCpp
using namespace MeshCpp;

// The base constructor runs before the native is given this object.
void Mesh::Ctor()
{
    Object::Ctor();
    s_Create.Get()(this);
}

int32_t Mesh::get_vertexCount()
{
    return s_GetVertexCount.Get()(this);
}

bool Mesh::get_canAccess()
{
    return s_GetCanAccess.Get()(this);
}

// Tells whether the mesh has the channel at all, a separate question from whether its data may be
// read; ReadChannel needs both answers.
bool Mesh::HasVertexAttribute(Rendering::VertexAttribute attribute)
{
    return s_HasChannel.Get()(this, ChannelOf(attribute));
}

// Readability belongs to the mesh as a whole: the channel only tells the error which data was
// asked for. Methods that touch several channels, or indices, therefore pass Position.
bool Mesh::CanAccess(Rendering::VertexAttribute channel)
{
    if (get_canAccess())
        return true;
    s_PrintErrorCantAccessChannel.Get()(this, ChannelOf(channel));
    return false;
}

// The caller supplies the empty array because only it knows the element type. The dimension is the
// number of floats per element and must agree with that type: 3 for Vector3, 2 for Vector2.
ScriptRuntime::ArrayObject* Mesh::ReadChannel(Rendering::VertexAttribute channel, int32_t dimension,
                                              ScriptRuntime::ArrayObject* empty)
{
    // The order matters: an unreadable mesh logs its error first, while a readable mesh that lacks
    // the channel returns the empty array silently.
    if (!CanAccess(channel) || !HasVertexAttribute(channel))
        return empty;
    return s_GetAllocArrayFromChannel.Get()(this, ChannelOf(channel), kFloatChannel, dimension);
}

void Mesh::WriteChannel(Rendering::VertexAttribute channel, int32_t dimension, ScriptRuntime::ArrayObject* values)
{
    // The null test comes before the length is read, so a null array is forwarded with a count of
    // 0.
    WriteChannel(channel, dimension, values, values != nullptr ? static_cast<int32_t>(values->GetLength()) : 0);
}

// The count is separate from the array because a list's storage can be longer than its contents.
// It counts elements, not floats: 10 Vector3 values give 10 with dimension 3.
void Mesh::WriteChannel(Rendering::VertexAttribute channel, int32_t dimension, ScriptRuntime::ArrayObject* values,
                        int32_t count)
{
    if (CanAccess(channel))
        s_SetArrayForChannel.Get()(this, ChannelOf(channel), kFloatChannel, dimension, values, count);
}

ScriptRuntime::Ref<System::Array<Vector3>> Mesh::get_vertices()
{
    // The empty array stands in for missing or unreadable data, so those cases need no null test
    // in scripts. It is built before the call, on every read, whether or not it is used.
    return ScriptRuntime::Ref<System::Array<Vector3>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::Position, 3, System::Array<Vector3>::New(0)->Object()));
}

void Mesh::set_vertices(ScriptRuntime::Ref<System::Array<Vector3>> vertices)
{
    WriteChannel(Rendering::VertexAttribute::Position, 3, ArrayOf(vertices));
}

void Mesh::GetVertices(ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> vertices)
{
    // Raised before the mesh is looked at, so a null list is reported even when the mesh is
    // unreadable.
    if (vertices.IsNull())
        ScriptRuntime::ThrowArgumentNull("vertices");
    // Cleared before the read, so an unreadable mesh leaves the list empty, not filled with
    // earlier contents.
    vertices->Clear();
    ScriptRuntime::Ref<System::Array<Vector3>> positions = get_vertices();
    // Reserves the room once, so the loop adds without growing the list step by step.
    vertices->EnsureCapacity(positions->Length());
    for (int32_t i = 0; i < positions->Length(); ++i)
        vertices->Add((*positions)[i]);
}

void Mesh::SetVertices(ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> vertices)
{
    // Passes the list's storage with its count, so the elements need no intermediate array, unlike
    // GetVertices, which goes through one.
    WriteChannel(Rendering::VertexAttribute::Position, 3, ArrayOf(vertices), CountOf(vertices));
}

void Mesh::SetChannelArrays(const ScriptBindingRecords::MeshChannelArrays& arrays)
{
    // One readability test covers the whole record, so a refusal logs a single error however many
    // channels the record carries.
    if (CanAccess(Rendering::VertexAttribute::Position))
        s_SetChannelArrays.Get()(this, &arrays);
}

// Fills an array the caller owns and can reuse, and returns the number of vertices, not floats.
// Zero stands for an unreadable mesh, an absent channel or a mesh without vertices.
int32_t Mesh::CopyChannel(Rendering::VertexAttribute channel, int32_t dimension, System::Array<float>& floats)
{
    if (!CanAccess(channel) || !HasVertexAttribute(channel))
        return 0;
    const int32_t count = get_vertexCount();
    // Checked before the native is given the array to write into. 100 vertices of dimension 3 need
    // 300 floats, so 299 raise and a longer array is accepted. The product is 64-bit because 600
    // million vertices of 4 would exceed the int range.
    if (static_cast<int64_t>(floats.Length()) < static_cast<int64_t>(count) * dimension)
        ScriptRuntime::ThrowArgument("Mesh: the array holds " + std::to_string(floats.Length()) + " floats, fewer than " +
                                     std::to_string(count) + " vertices of " + std::to_string(dimension));
    if (count > 0)
        s_GetArrayFromChannel.Get()(this, ChannelOf(channel), kFloatChannel, dimension, floats.Object());
    return count;
}

void Mesh::SetChannelBytes(const ScriptBindingRecords::MeshChannelBytes& bytes)
{
    if (CanAccess(Rendering::VertexAttribute::Position))
        s_SetChannelBytes.Get()(this, &bytes);
}

bool Mesh::CopyChannels(const ScriptBindingRecords::MeshChannelCopy& copy)
{
    // The native runs only if the mesh is readable. False therefore means either an unreadable
    // mesh, which has been logged, or a false answer from the native.
    return CanAccess(Rendering::VertexAttribute::Position) && s_CopyChannels.Get()(this, &copy);
}

// Asks get_canAccess directly, not CanAccess, so a refusal here adds no second error to the one
// the setters log. False also covers the native's own refusal, and the caller must then write the
// channels another way.
bool Mesh::SetLaidOutChannels(const ScriptBindingRecords::MeshLaidOutChannels& channels)
{
    // An unreadable mesh is left to the setters, which log as they refuse.
    return get_canAccess() && s_SetLaidOutChannels.Get()(this, &channels);
}

void Mesh::SetQuadVertices(const ScriptBindingRecords::MeshQuadVertices& quads)
{
    if (CanAccess(Rendering::VertexAttribute::Position))
        s_SetQuadVertices.Get()(this, &quads);
}

void Mesh::SetNormalsFromList(ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> normals)
{
    WriteChannel(Rendering::VertexAttribute::Normal, 3, ArrayOf(normals), CountOf(normals));
}

void Mesh::SetTangentsFromList(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> tangents)
{
    // Tangents carry four floats per vertex, so the dimension is 4 where normals use 3.
    WriteChannel(Rendering::VertexAttribute::Tangent, 4, ArrayOf(tangents), CountOf(tangents));
}

void Mesh::SetUVs(int32_t channel, ScriptRuntime::Ref<System::Collections::Generic::List<Vector2>> uvs)
{
    // Tested before the addition below, since a channel outside 0 to 7 would name an attribute
    // that is not a texture coordinate. The mesh is left as it was.
    if (channel < 0 || channel >= kTexCoordSets)
    {
        Debug::LogError(SCRIPT_STR("The uv index is invalid. Must be in the range 0 to 7."));
        return;
    }
    // Relies on the texture-coordinate attributes having consecutive values: channel 2 is
    // TexCoord0 + 2, the set get_uv3 reads.
    WriteChannel(static_cast<Rendering::VertexAttribute>(ChannelOf(Rendering::VertexAttribute::TexCoord0) + channel), 2,
                 ArrayOf(uvs), CountOf(uvs));
}

ScriptRuntime::Ref<System::Array<Vector3>> Mesh::get_normals()
{
    return ScriptRuntime::Ref<System::Array<Vector3>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::Normal, 3, System::Array<Vector3>::New(0)->Object()));
}

void Mesh::set_normals(ScriptRuntime::Ref<System::Array<Vector3>> normals)
{
    WriteChannel(Rendering::VertexAttribute::Normal, 3, ArrayOf(normals));
}

ScriptRuntime::Ref<System::Array<Vector4>> Mesh::get_tangents()
{
    return ScriptRuntime::Ref<System::Array<Vector4>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::Tangent, 4, System::Array<Vector4>::New(0)->Object()));
}

void Mesh::set_tangents(ScriptRuntime::Ref<System::Array<Vector4>> tangents)
{
    WriteChannel(Rendering::VertexAttribute::Tangent, 4, ArrayOf(tangents));
}

ScriptRuntime::Ref<System::Array<Color>> Mesh::get_colors()
{
    // Colours travel as four floats per vertex, so the array's elements must be Color and not a
    // packed byte form.
    return ScriptRuntime::Ref<System::Array<Color>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::Color, 4, System::Array<Color>::New(0)->Object()));
}

void Mesh::set_colors(ScriptRuntime::Ref<System::Array<Color>> colors)
{
    WriteChannel(Rendering::VertexAttribute::Color, 4, ArrayOf(colors));
}

ScriptRuntime::Ref<System::Array<Vector2>> Mesh::get_uv()
{
    return ScriptRuntime::Ref<System::Array<Vector2>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::TexCoord0, 2, System::Array<Vector2>::New(0)->Object()));
}

void Mesh::set_uv(ScriptRuntime::Ref<System::Array<Vector2>> uv)
{
    WriteChannel(Rendering::VertexAttribute::TexCoord0, 2, ArrayOf(uv));
}

// The property names count from one and the attributes from zero: uv2 is TexCoord1, which SetUVs
// and GetUVs reach as channel 1. The plain uv property is channel 0.
ScriptRuntime::Ref<System::Array<Vector2>> Mesh::get_uv2()
{
    return ScriptRuntime::Ref<System::Array<Vector2>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::TexCoord1, 2, System::Array<Vector2>::New(0)->Object()));
}

void Mesh::set_uv2(ScriptRuntime::Ref<System::Array<Vector2>> uv)
{
    WriteChannel(Rendering::VertexAttribute::TexCoord1, 2, ArrayOf(uv));
}

ScriptRuntime::Ref<System::Array<Vector2>> Mesh::get_uv3()
{
    return ScriptRuntime::Ref<System::Array<Vector2>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::TexCoord2, 2, System::Array<Vector2>::New(0)->Object()));
}

void Mesh::set_uv3(ScriptRuntime::Ref<System::Array<Vector2>> uv)
{
    WriteChannel(Rendering::VertexAttribute::TexCoord2, 2, ArrayOf(uv));
}

ScriptRuntime::Ref<System::Array<Vector2>> Mesh::get_uv4()
{
    return ScriptRuntime::Ref<System::Array<Vector2>>::FromObject(
        ReadChannel(Rendering::VertexAttribute::TexCoord3, 2, System::Array<Vector2>::New(0)->Object()));
}

// The last set with a property of its own; channels 4 to 7 are reached through SetUVs and GetUVs.
void Mesh::set_uv4(ScriptRuntime::Ref<System::Array<Vector2>> uv)
{
    WriteChannel(Rendering::VertexAttribute::TexCoord3, 2, ArrayOf(uv));
}

void Mesh::Clear()
{
    // The short form keeps the vertex layout; a caller who wants it dropped must pass false.
    Clear(true);
}

void Mesh::Clear(bool keepVertexLayout)
{
    // Goes to the native without asking CanAccess, so nothing here stops or logs a clear of an
    // unreadable mesh. The submesh count setter is ungated in the same way.
    s_Clear.Get()(this, keepVertexLayout);
}

int32_t Mesh::get_subMeshCount()
{
    return s_GetSubMeshCount.Get()(this);
}

void Mesh::set_subMeshCount(int32_t value)
{
    s_SetSubMeshCount.Get()(this, value);
}

void Mesh::SetIndices(ScriptRuntime::Ref<System::Array<int32_t>> indices, MeshTopology topology, int32_t submesh)
{
    // The true asks for the bounds to be computed along with the write, unlike the WithoutBounds
    // variants.
    WriteIndices(indices, topology, submesh, true);
}

void Mesh::WriteIndices(ScriptRuntime::Ref<System::Array<int32_t>> indices, MeshTopology topology, int32_t submesh,
                        bool calculateBounds)
{
    // Comes before the readability test because the length is read below; a null array therefore
    // raises, where the vertex setters forward null as an empty write.
    if (indices.IsNull())
        ScriptRuntime::ThrowArgumentNull("indices");
    // Sends the whole array: the count is its full length. Submesh and topology go on as given,
    // with no range check here.
    if (CanAccess(Rendering::VertexAttribute::Position))
        s_SetIndices.Get()(this, submesh, static_cast<int32_t>(topology), ArrayOf(indices), indices->Length(),
                           calculateBounds, 0);
}

void Mesh::SetTriangles(ScriptRuntime::Ref<System::Array<int32_t>> triangles, int32_t submesh)
{
    SetIndices(triangles, MeshTopology::Triangles, submesh);
}

void Mesh::SetTrianglesWithoutBounds(ScriptRuntime::Ref<System::Array<int32_t>> triangles, int32_t submesh)
{
    // Leaves the bounds out of the write, which suits a caller that sets several submeshes and
    // calls RecalculateBounds once at the end.
    WriteIndices(triangles, MeshTopology::Triangles, submesh, false);
}

// Calls the native itself because WriteIndices takes an array and sends its full length, while a
// list's storage needs the list's own count.
void Mesh::SetTrianglesWithoutBounds(ScriptRuntime::Ref<System::Collections::Generic::List<int32_t>> triangles,
                                     int32_t submesh)
{
    // Uses the name that WriteIndices reports, so both overloads raise the same error for null.
    if (triangles.IsNull())
        ScriptRuntime::ThrowArgumentNull("indices");
    if (CanAccess(Rendering::VertexAttribute::Position))
        s_SetIndices.Get()(this, submesh, static_cast<int32_t>(MeshTopology::Triangles), ArrayOf(triangles),
                           triangles->Count(), false, 0);
}

ScriptRuntime::Ref<System::Array<int32_t>> Mesh::GetIndices(int32_t submesh)
{
    // An unreadable mesh logs the error and yields a new empty array, so the result can be looped
    // over without a null test.
    if (!CanAccess(Rendering::VertexAttribute::Position))
        return System::Array<int32_t>::New(0);
    return ScriptRuntime::Ref<System::Array<int32_t>>::FromObject(s_GetIndices.Get()(this, submesh, true));
}

ScriptRuntime::Ref<System::Array<int32_t>> Mesh::GetTriangles(int32_t submesh)
{
    if (!CanAccess(Rendering::VertexAttribute::Position))
        return System::Array<int32_t>::New(0);
    return ScriptRuntime::Ref<System::Array<int32_t>>::FromObject(s_GetTriangles.Get()(this, submesh, true));
}

ScriptRuntime::Ref<System::Array<int32_t>> Mesh::get_triangles()
{
    // GetTriangles passes the submesh on unchecked, and this property depends on that: a range
    // test added there would have to let -1 through.
    return GetTriangles(-1);
}

void Mesh::RecalculateBounds()
{
    if (CanAccess(Rendering::VertexAttribute::Position))
        s_RecalculateBounds.Get()(this);
}

void Mesh::RecalculateNormals()
{
    // Normal is named only so that the error mentions the data being asked for; the test itself is
    // the same as for Position.
    if (CanAccess(Rendering::VertexAttribute::Normal))
        s_RecalculateNormals.Get()(this);
}

MeshTopology Mesh::GetTopology(int32_t submesh)
{
    // No readability test, so the topology can be asked of an unreadable mesh without an error
    // from here. The native's integer is cast without a check against the known topologies.
    return static_cast<MeshTopology>(s_GetTopology.Get()(this, submesh));
}
void Mesh::GetUVs(int32_t channel, ScriptRuntime::Ref<System::Collections::Generic::List<Vector3>> uvs)
{
    if (uvs.IsNull())
        ScriptRuntime::ThrowArgumentNull("uvs");
    // A bad channel returns before the list is cleared, so its contents survive; an unreadable
    // mesh returns after, leaving it empty.
    if (channel < 0 || channel >= kTexCoordSets)
    {
        Debug::LogError(SCRIPT_STR("The uv index is invalid. Must be in the range 0 to 7."));
        return;
    }
    uvs->Clear();
    const Rendering::VertexAttribute attribute = static_cast<Rendering::VertexAttribute>(ChannelOf(Rendering::VertexAttribute::TexCoord0) + channel);
    if (!CanAccess(attribute))
        return;
    // Sized to the vertex count so that the native has a slot for each vertex. Presence of the
    // channel is not tested, unlike in ReadChannel, so a readable mesh gives one element per
    // vertex either way.
    ScriptRuntime::Ref<System::Array<Vector3>> values = System::Array<Vector3>::New(get_vertexCount());
    // Reads three components per vertex to match Vector3, although SetUVs writes two.
    s_GetArrayFromChannel.Get()(this, ChannelOf(attribute), kFloatChannel, 3, values->Object());
    uvs->EnsureCapacity(values->Length());
    for (int32_t i = 0; i < values->Length(); ++i)
        uvs->Add((*values)[i]);
}

void Mesh::CombineMeshes(ScriptRuntime::Ref<System::Array<CombineInstance>> combine, bool mergeSubMeshes,
                         bool useMatrices, bool hasLightmapData)
{
    // The three flags share a type, so swapping two would still compile; their order must follow
    // the binding. A null array goes on as a null pointer, and this mesh's readability is not
    // tested first.
    s_CombineMeshes.Get()(this, ArrayOf(combine), mergeSubMeshes, useMatrices, hasLightmapData);
}
} // namespace QuarnEngine
