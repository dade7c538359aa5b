// The natives of the script class QuarnEngine.Mesh: a new mesh for its script object, the vertex count,
// and the channels as arrays converted to and from the mesh's stored formats; a channel the mesh lacks
// reads as zeros; the sub-meshes' indices set with their topology and read back as indices or as a
// triangle list; meshes combined into the receiver. Bone channels are set through bone weights, not
// here. A null receiver or a destroyed mesh raises NullReferenceException. The static batching
// helper's two natives build a batch's combined mesh from the script's records, read in place.
// Main thread.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingStringArgument.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include <algorithm>
#include <cstring>

namespace MeshBindingsCpp
{
// These channel numbers are cast straight to VertexAttribute throughout the file, so they must
// keep the same values and order as that enum.
constexpr int32_t kPosition = 0;
constexpr int32_t kNormal = 1;
constexpr int32_t kTangent = 2;
constexpr int32_t kColor = 3;
// Eight texture coordinate sets follow from here, channels 4 to 11. The set is the channel minus
// 4, so channel 6 is set 2, which messages call "uv3".
constexpr int32_t kFirstTexCoord = 4;
constexpr int32_t kFloatFormat = static_cast<int32_t>(VertexFormat::Float32);
constexpr int32_t kColor32Format = static_cast<int32_t>(VertexFormat::UNorm8);
constexpr int32_t kBlendWeights = 12;
constexpr int32_t kBlendIndices = 13;
// Both the upper bound of the range checks and the length of kChannelNames; a new channel needs a
// name in that table as well.
constexpr int32_t kChannelCount = 14;

// The channels' names in messages, by channel number.
constexpr const char* kChannelNames[kChannelCount] = {"vertices", "normals", "tangents", "colors", "uv",  "uv2",
                                                      "uv3",      "uv4",     "uv5",      "uv6",    "uv7", "uv8",
                                                      "boneWeights", "boneIndices"};

// An element class the runtime lacks raises, as an array of it cannot be made.
void RequireElementClass(ScriptingClassPtr elementClass)
{
    // The class can be missing because ChooseElements passes on nullptr when the core classes are
    // not there. Raising here keeps that nullptr from reaching the array allocation.
    if (elementClass == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentException("Cannot unmarshal. No scripting class type for element!"));
}

// A new script array of that many elements of the core class, each zero.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int32_t elementSize, int32_t count)
{
    RequireElementClass(elementClass);
    return ScriptingArrayNew(elementClass, elementSize, count);
}

// A new script array of count 32-bit integers for the caller to write whole.
ScriptingArrayPtr NewIntArrayToFill(size_t count)
{
    const ScriptingClassPtr int32 = GetCommonScriptingClasses().int32;
    RequireElementClass(int32);
    // The new memory is not cleared, so every element must be written before the array is handed
    // to script code. IntArrayOf copies over the whole of it, and GetIndicesImpl sizes it to the
    // index count that CopyIndices is to write.
    return ScriptingArrayNewUnzeroed(int32, static_cast<int32_t>(count));
}

// A borrowed pointer to the first element, or nullptr when there is none to point at. T must have
// the size of the array's real element, since nothing here checks it, and the pointer is good only
// as long as the array is.
template <class T> const T* ElementsOf(ScriptingArrayPtr values)
{
    return values == nullptr || ScriptingArrayLength(values) == 0
               ? nullptr
               : static_cast<const T*>(ScriptingArrayGetElementAddress(values, sizeof(T), 0));
}

// A caller's count beyond the array's length reads only what the array holds.
size_t CountOf(ScriptingArrayPtr values, int32_t arraySize)
{
    const int32_t length = ScriptingArrayLength(values);
    // Clamps the count to the range 0 to length. For an array of 10, a count of 4 stays 4, 25
    // becomes 10 and -3 becomes 0, so the cast never sees a negative number.
    return static_cast<size_t>(arraySize < 0 ? 0 : (arraySize < length ? arraySize : length));
}

// The script's CombineInstance as it passes it.
struct ScriptCombineInstance
{
    // The field order and sizes are a contract with the script struct, because CombineMeshesImpl
    // reads the script array's memory directly as these records.
    int32_t meshID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset;
    Vector4f realtimeLightmapScaleOffset;
};
// 4 + 4 bytes of integers, 64 for the matrix and twice 16 for the vectors make 104. With any other
// size, every record after the first would be read from the wrong place.
static_assert(sizeof(ScriptCombineInstance) == 104, "the script's combine instance is 104 bytes");

// The script array's elements as records, borrowed for the call (never freed here); null is empty.
template <class T> dynamic_array<T> ViewOf(ScriptingArrayPtr array)
{
    // The elements are not copied: the view points into the script array, so T must match the
    // script struct's layout and the view must not outlive the native call.
    dynamic_array<T> view(kMemTempAlloc);
    const int32_t length = ScriptingArrayLength(array);
    if (length > 0)
    {
        T* first = static_cast<T*>(ScriptingArrayGetElementAddress(array, sizeof(T), 0));
        view.wrap_external(first, first + length);
    }
    return view;
}

// Copies the bits unchanged from unsigned to signed, so an index above 2147483647 shows up as a
// negative number in script code.
ScriptingArrayPtr IntArrayOf(const dynamic_array<uint32_t>& values)
{
    ScriptingArrayPtr array = NewIntArrayToFill(values.size());
    if (!values.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, sizeof(int32_t), 0), values.data(),
                    values.size() * sizeof(uint32_t));
    return array;
}
// How a channel comes out to script code: the element class and size, and the format converted to.
struct ChannelElements
{
    // Can be nullptr although ChooseElements succeeded. Only creating an array needs the class;
    // filling one that the caller already has does not.
    ScriptingClassPtr elementClass = nullptr;
    // Bytes per element. It must agree with the format below, since the converted channel is
    // written with that format: a Vector3 is 12 bytes, three floats of 4.
    int32_t size = 0;
    VertexChannelFormat format;
};

// Colours as Color32 (a non-zero type) or four floats; any other channel as Vector2, 3 or 4 floats.
bool ChooseElements(int32_t channel, int32_t format, int32_t dim, ChannelElements& out)
{
    // On a channel or dimension it cannot serve, the function returns false and leaves out
    // unwritten, so callers must not use the elements then.
    if (channel < 0 || channel >= kChannelCount)
        return false;
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    const uint8_t kFloats = static_cast<uint8_t>(VertexFormat::Float32);
    // For colours the format decides and dim is ignored; for the other channels dim decides and
    // the format is ignored. Channel 3 with a non-zero format gives 4-byte Color32 elements, while
    // channel 1 with dim 3 gives Vector3. A dim of 1 matches no branch and returns false.
    if (channel == kColor && format != 0)
        out = {classes != nullptr ? classes->color32 : nullptr, 4, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}};
    else if (channel == kColor)
        out = {classes != nullptr ? classes->color : nullptr, static_cast<int32_t>(sizeof(ColorRGBAf)), {kFloats, 4}};
    else if (dim == 2)
        out = {classes != nullptr ? classes->vector2 : nullptr, static_cast<int32_t>(sizeof(Vector2f)), {kFloats, 2}};
    else if (dim == 3)
        out = {classes != nullptr ? classes->vector3 : nullptr, static_cast<int32_t>(sizeof(Vector3f)), {kFloats, 3}};
    else if (dim == 4)
        out = {classes != nullptr ? classes->vector4 : nullptr, static_cast<int32_t>(sizeof(Vector4f)), {kFloats, 4}};
    else
        return false;
    return true;
}

// The channel converted into the array's first count elements; a channel the mesh lacks leaves them.
void FillFromChannel(const Mesh& mesh, int32_t channel, const ChannelElements& elements, ScriptingArrayPtr array,
                     int32_t count)
{
    // GetChannel gets only an address and no length, so the array must already hold at least the
    // mesh's vertex count. Both callers see to that: one allocates the array with that length, the
    // other refuses a shorter one.
    if (count > 0)
        mesh.GetChannel(static_cast<VertexAttribute>(channel), elements.format,
                        ScriptingArrayGetElementAddress(array, elements.size, 0));
}
} // namespace MeshBindingsCpp

namespace MeshBindings
{
using namespace MeshBindingsCpp;

void Internal_Create(ScriptingObjectPtr self)
{
    Mesh* mesh = Mesh::CreateMesh("");
    // If no mesh could be made, the script object stays unattached and its later calls raise like
    // those on a destroyed mesh.
    if (mesh != nullptr)
        AttachScriptingWrapper(self, mesh);
}

int32_t get_vertexCount(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Mesh>(self).GetVertexCount();
}

bool get_canAccess(ScriptingObjectPtr self)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    return mesh.GetIsReadable();
}

bool HasChannel(ScriptingObjectPtr self, int32_t channel)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    // The range test runs before the cast, so a number outside the table reads as a channel the
    // mesh does not have.
    return channel >= 0 && channel < kChannelCount &&
           mesh.GetSharedMeshData().m_VertexData.HasChannel(static_cast<VertexAttribute>(channel));
}

// Only reports. It does not look at isReadable itself, so the caller must have made that decision,
// for which get_canAccess gives the answer.
void PrintErrorCantAccessChannel(ScriptingObjectPtr self, int32_t channel)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    const char* name = channel >= 0 && channel < kChannelCount ? kChannelNames[channel] : "channel";
    ErrorString(Format("Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in "
                       "import settings)",
                       name, mesh.GetName())
                    .c_str());
}

// Sends the common combinations of channel, format and dimension to the mesh's typed setters and
// the rest to the general SetChannel. An empty array is valid input, and the count used is limited
// to what the array holds.
void SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim,
                            ScriptingArrayPtr values, int32_t arraySize)
{
    Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    const size_t count = CountOf(values, arraySize);
    // This has to be a test of its own: 12 and 13 are below kChannelCount and would pass the range
    // check that follows.
    QUARN_FAIL_RETURN_VOID_IF(channel == kBlendWeights || channel == kBlendIndices,
                              "Mesh component setting not implemented");
    QUARN_FAIL_RETURN_VOID_IF(
        channel < 0 || channel >= kChannelCount || format < 0 || format >= kVertexFormatCodeCount || dim < 1 || dim > 4,
        Format("Mesh '%s': channel %d cannot be set as format %d with dimension %d", mesh.GetName(), channel, format, dim)
            .c_str());
    const bool floats = format == kFloatFormat;
    // The typed setters match only their exact layout. Positions as three floats go to
    // SetVertices, but positions as two floats fall through to SetChannel. Texture coordinates in
    // floats go to SetUv at any dimension: channel 6 with dim 2 becomes set 2 with 8 bytes per
    // element. The test for an empty array stands after these branches because the typed setters
    // receive nullptr and 0 themselves.
    if (channel == kPosition && floats && dim == 3)
        mesh.SetVertices(ElementsOf<Vector3f>(values), count);
    else if (channel == kNormal && floats && dim == 3)
        mesh.SetNormals(ElementsOf<Vector3f>(values), count);
    else if (channel == kTangent && floats && dim == 4)
        mesh.SetTangents(ElementsOf<Vector4f>(values), count);
    else if (channel == kColor && floats)
        mesh.SetColors(ElementsOf<ColorRGBAf>(values), count);
    else if (channel == kColor && format == kColor32Format && dim == 4)
        mesh.SetColors32(ElementsOf<ColorRGBA32>(values), count);
    else if (channel >= kFirstTexCoord && channel < kFirstTexCoord + 8 && floats)
        mesh.SetUv(channel - kFirstTexCoord,
                   count != 0 ? static_cast<const float*>(ScriptingArrayGetElementAddress(values, dim * 4, 0)) : nullptr,
                   dim, count);
    else if (count == 0)
        mesh.RemoveChannel(static_cast<VertexAttribute>(channel)); // no elements: the setter's empty form
    else
    {
        // Bytes per element are components times component size: positions given as two floats
        // arrive here with 2 * 4 = 8. The size must match the script array's elements, or the
        // address and the data would be read with the wrong stride.
        const size_t elementSize = static_cast<size_t>(dim) * GetVertexFormatSize(static_cast<uint8_t>(format));
        mesh.SetChannel(static_cast<VertexAttribute>(channel),
                        {static_cast<uint8_t>(format), static_cast<uint8_t>(dim)},
                        ScriptingArrayGetElementAddress(values, static_cast<int32_t>(elementSize), 0), count);
    }
}

// Translates the script's record of raw pointers into the mesh's own struct. Only pointers are
// passed on, so the arrays must stay in place until SetChannelArrays returns. The record is read
// before self is resolved and so must be valid even when self is null.
void SetChannelArraysImpl(ScriptingObjectPtr self, const ScriptBindingRecords::MeshChannelArrays* arrays)
{
    MeshChannelArrays native;
    native.positions = reinterpret_cast<const Vector3f*>(arrays->positions);
    native.colors = reinterpret_cast<const ColorRGBA32*>(arrays->colors);
    native.floatColors = reinterpret_cast<const ColorRGBAf*>(arrays->floatColors);
    // The loop length comes from the native struct, so the script record must hold at least as
    // many sets.
    for (int32_t set = 0; set < MeshChannelArrays::kTexCoordSets; ++set)
        native.texCoords[set] = arrays->texCoords[set];
    native.normals = reinterpret_cast<const Vector3f*>(arrays->normals);
    native.tangents = reinterpret_cast<const Vector4f*>(arrays->tangents);
    // Clamped before the cast, because -1 would otherwise become 4294967295 vertices; a negative
    // count means none.
    native.vertexCount = static_cast<uint32_t>(std::max(arrays->vertexCount, 0));
    // Script indices are 32-bit; a negative one reads as a huge index, which the range check refuses.
    native.triangles = reinterpret_cast<const uint32_t*>(arrays->triangles);
    // The same clamp matters here too, as a negative count turned into size_t would be enormous.
    native.indexCount = static_cast<size_t>(std::max(arrays->indexCount, 0));
    GetNativeOfScriptObject<Mesh>(self).SetChannelArrays(native);
}

// The counterpart of SetChannelArraysImpl for channels given as bytes. The pointers are assigned
// without casts, and this form carries neither float colours nor indices, so triangles must be set
// by another call.
void SetChannelBytesImpl(ScriptingObjectPtr self, const ScriptBindingRecords::MeshChannelBytes* bytes)
{
    MeshChannelBytes native;
    native.positions = bytes->positions;
    native.colors = bytes->colors;
    for (int32_t set = 0; set < MeshChannelBytes::kTexCoordSets; ++set)
        native.texCoords[set] = bytes->texCoords[set];
    native.normals = bytes->normals;
    native.tangents = bytes->tangents;
    native.vertexCount = static_cast<uint32_t>(std::max(bytes->vertexCount, 0));
    GetNativeOfScriptObject<Mesh>(self).SetChannelBytes(native);
}

// Hands over four channels and returns the mesh's own answer. Callers should look at the result,
// as nothing is logged here when it is false.
bool SetLaidOutChannelsImpl(ScriptingObjectPtr self, const ScriptBindingRecords::MeshLaidOutChannels* channels)
{
    MeshLaidOutChannels native;
    native.positions = reinterpret_cast<const Vector3f*>(channels->positions);
    native.colors = reinterpret_cast<const ColorRGBA32*>(channels->colors);
    native.texCoords0 = reinterpret_cast<const Vector2f*>(channels->texCoords0);
    native.texCoords1 = reinterpret_cast<const Vector2f*>(channels->texCoords1);
    native.vertexCount = static_cast<uint32_t>(std::max(channels->vertexCount, 0));
    return GetNativeOfScriptObject<Mesh>(self).SetLaidOutChannels(native);
}

// Unpacks the quad record into native types, then lets the mesh do the placing and scaling. As in
// the other record natives, the vertices are borrowed for the length of the call.
void SetQuadVerticesImpl(ScriptingObjectPtr self, const ScriptBindingRecords::MeshQuadVertices* quads)
{
    MeshQuadVertices native;
    native.vertices = quads->vertices;
    // A negative stride becomes 0, since it would turn into a huge step once cast to size_t.
    native.stride = static_cast<size_t>(std::max(quads->stride, 0));
    native.vertexCount = static_cast<uint32_t>(std::max(quads->vertexCount, 0));
    // Only the two named values select a movement; any other number, including an unknown one,
    // means the vertices are taken as given.
    native.placement = quads->placement == ScriptBindingRecords::kQuadsMovedAndMirrored ? QuadPlacement::kMovedAndMirrored
                       : quads->placement == ScriptBindingRecords::kQuadsMoved       ? QuadPlacement::kMoved
                                                                                      : QuadPlacement::kAsGiven;
    native.placementOffset = Vector2f(quads->placementOffset[0], quads->placementOffset[1]);
    native.scale = quads->scale;
    native.offset = Vector2f(quads->offset[0], quads->offset[1]);
    // Normal, tangent and texCoord1 are single values for the whole call, not arrays with one
    // entry per vertex.
    native.normal = Vector3f(quads->normal[0], quads->normal[1], quads->normal[2]);
    native.tangent = Vector4f(quads->tangent[0], quads->tangent[1], quads->tangent[2], quads->tangent[3]);
    native.texCoord1 = Vector2f(quads->texCoord1[0], quads->texCoord1[1]);
    GetNativeOfScriptObject<Mesh>(self).SetQuadVertices(native);
}

ScriptingArrayPtr GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    ChannelElements elements;
    // An unsupported channel or dimension returns null before any array is made, so scripts can
    // tell it from a mesh without vertices, which gives an empty array.
    if (!ChooseElements(channel, format, dim, elements))
        return nullptr;
    const int32_t count = mesh.GetVertexCount();
    // The array starts out zeroed. That is what makes a channel the mesh lacks read as zeros,
    // because FillFromChannel then writes nothing.
    ScriptingArrayPtr array = NewArray(elements.elementClass, elements.size, count);
    FillFromChannel(mesh, channel, elements, array, count);
    return array;
}

// Fills an array the caller already owns and so allocates none. An unsupported channel or a null
// array returns quietly; an array that is too short is reported.
void GetArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim,
                             ScriptingArrayPtr values)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    ChannelElements elements;
    if (!ChooseElements(channel, format, dim, elements) || values == nullptr)
        return;
    const int32_t count = mesh.GetVertexCount();
    // A shorter array than the vertex count is refused: the channel would not fit.
    QUARN_FAIL_RETURN_VOID_IF(ScriptingArrayLength(values) < count,
                              Format("Mesh '%s': the array holds %d elements, fewer than the %d vertices", mesh.GetName(),
                                     ScriptingArrayLength(values), count)
                                  .c_str());
    // A reused array may hold old values, and a missing channel would leave them standing. Only
    // the mesh's share is cleared: with 100 vertices and a Vector3 array of 120, the first 1200
    // bytes are zeroed and the last 20 elements keep their contents.
    if (count > 0)
        std::memset(ScriptingArrayGetElementAddress(values, elements.size, 0), 0, static_cast<size_t>(elements.size) * count);
    FillFromChannel(mesh, channel, elements, values, count);
}

bool CopyChannelsImpl(ScriptingObjectPtr self, const ScriptBindingRecords::MeshChannelCopy* copy)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    MeshChannelCopy native;
    // Checked before the loop, which would otherwise write past the kMaxChannels entries of the
    // native struct. A count of 0 is allowed and copies nothing.
    QUARN_FAIL_RETURN_IF(copy->channelCount < 0 || copy->channelCount > MeshChannelCopy::kMaxChannels, false,
                         Format("Mesh '%s': %d channels cannot be copied at once", mesh.GetName(), copy->channelCount)
                             .c_str());
    for (int32_t k = 0; k < copy->channelCount; ++k)
    {
        // An attribute or dimension out of range is refused by the mesh, before anything is written.
        const int32_t channel = copy->channels[k];
        const int32_t dimension = copy->dimensions[k];
        // Every number outside the table is folded into -1, which names no channel, so the mesh
        // can recognise it.
        native.channels[k].attribute = static_cast<VertexAttribute>(channel >= 0 && channel < kChannelCount ? channel : -1);
        // Tested while still 32 bits wide: cast directly, 260 would wrap to 4 and pass for a valid
        // dimension. Here it becomes 0, which is none.
        native.channels[k].dimension = static_cast<uint8_t>(dimension >= 1 && dimension <= 4 ? dimension : 0);
        // The mesh writes through this pointer, so the memory must stay in place until
        // CopyChannels returns.
        native.channels[k].destination = copy->destinations[k];
    }
    native.channelCount = copy->channelCount;
    return mesh.CopyChannels(native);
}

// Turns the script's records into native instances and combines them into the receiver. The
// receiver is resolved first, so a null one raises before the records are read.
void CombineMeshesImpl(ScriptingObjectPtr self, ScriptingArrayPtr combine, bool mergeSubMeshes, bool useMatrices,
                       bool hasLightmapData)
{
    Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    const dynamic_array<ScriptCombineInstance> records = ViewOf<ScriptCombineInstance>(combine);
    dynamic_array<MeshCombineInstance> instances(kMemTempAlloc);
    instances.reserve(records.size());
    for (const ScriptCombineInstance& record : records)
    {
        MeshCombineInstance instance;
        // The ID is resolved to a pointer that is not tested here. Each record yields exactly one
        // instance, in the script's order, so CombineMeshes sees the same positions as the
        // script's array.
        instance.mesh = PPtr<Mesh>(record.meshID).Resolve();
        instance.subMeshIndex = record.subMeshIndex;
        instance.transform = record.transform;
        // Without lightmap data the two fields keep the defaults of MeshCombineInstance, and
        // whatever the script's record holds there is ignored.
        if (hasLightmapData)
        {
            instance.lightmapScaleOffset = record.lightmapScaleOffset;
            instance.realtimeLightmapScaleOffset = record.realtimeLightmapScaleOffset;
        }
        instances.push_back(instance);
    }
    CombineMeshes(instances, mesh, mergeSubMeshes, useMatrices);
}

int32_t get_subMeshCount(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Mesh>(self).GetSubMeshCount();
}

void set_subMeshCount(ScriptingObjectPtr self, int32_t value)
{
    Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    // Raises where most bad arguments in this file are only logged. The receiver comes first, so a
    // null mesh gives its own exception even with a negative count.
    if (value < 0)
        ScriptingRaiseException(ScriptingCreateArgumentException("subMeshCount can't be set to negative value"));
    mesh.SetSubMeshCount(value, true);
}

int32_t GetTopologyImpl(ScriptingObjectPtr self, int32_t submesh)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    // The 0 returned for a bad index is also a topology number that SetIndicesImpl accepts, so the
    // result alone does not show that the call failed.
    QUARN_FAIL_RETURN_IF(submesh < 0 || submesh >= mesh.GetSubMeshCount(), 0,
                         Format("Failed getting topology. Submesh index is out of bounds (mesh '%s').", mesh.GetName())
                             .c_str());
    return static_cast<int32_t>(mesh.GetSubMesh(submesh).topology);
}

void ClearImpl(ScriptingObjectPtr self, bool keepVertexLayout)
{
    GetNativeOfScriptObject<Mesh>(self).Clear(keepVertexLayout);
}

void RecalculateBoundsImpl(ScriptingObjectPtr self)
{
    GetNativeOfScriptObject<Mesh>(self).RecalculateBounds();
}

void RecalculateNormalsImpl(ScriptingObjectPtr self)
{
    GetNativeOfScriptObject<Mesh>(self).RecalculateNormals();
}

void MarkDynamicImpl(ScriptingObjectPtr self)
{
    GetNativeOfScriptObject<Mesh>(self).MarkDynamic();
}

void UploadMeshDataImpl(ScriptingObjectPtr self, bool markNoLongerReadable)
{
    GetNativeOfScriptObject<Mesh>(self).UploadMeshData(markNoLongerReadable);
}

void get_bounds_Injected(ScriptingObjectPtr self, AABB* ret)
{
    *ret = GetNativeOfScriptObject<Mesh>(self).GetBounds();
}

void set_bounds_Injected(ScriptingObjectPtr self, const AABB* value)
{
    GetNativeOfScriptObject<Mesh>(self).SetBounds(*value);
}

// Returns an array in every case, empty for a sub-mesh that does not exist, so scripts need no
// null check.
ScriptingArrayPtr GetIndicesImpl(ScriptingObjectPtr self, int32_t submesh, bool applyBaseVertex)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    if (submesh < 0 || submesh >= mesh.GetSubMeshCount())
    {
        // The mesh is asked even though the index is known to be bad, because it writes the
        // message; the list is passed in only to receive the empty result.
        dynamic_array<uint32_t> none(kMemTempAlloc);
        mesh.GetIndices(none, submesh, applyBaseVertex); // logs the index
        return IntArrayOf(none);
    }
    // Widened into the script array itself: a mesh written out whole has hundreds of thousands.
    const size_t count = mesh.GetAvailableIndexCount(submesh);
    // The length has to be exactly what CopyIndices writes for this sub-mesh, as the array is not
    // cleared and a surplus element would show leftover memory.
    ScriptingArrayPtr array = NewIntArrayToFill(count);
    mesh.CopyIndices(static_cast<uint32_t*>(ScriptingArrayGetElementAddress(array, sizeof(int32_t), 0)), submesh,
                     applyBaseVertex);
    return array;
}

ScriptingArrayPtr GetTrianglesImpl(ScriptingObjectPtr self, int32_t submesh, bool applyBaseVertex)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    // Scripts read a line or point sub-mesh's triangles as an empty list, quietly (the mesh's own
    // operation reports them).
    auto append = [&](int32_t s) {
        // The topology is read without a range check, so both places that call append make sure
        // first that the sub-mesh exists.
        if (!IsLineOrPointTopology(mesh.GetSubMesh(s).topology))
            mesh.AppendTriangles(triangles, s, applyBaseVertex);
    };
    // A sub-mesh of -1 means all of them, joined in order. With triangles in 0 and 2 and lines in
    // 1, the result is the triangles of 0 followed directly by those of 2.
    if (submesh == -1)
        for (int32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
            append(s);
    else if (submesh >= 0 && submesh < mesh.GetSubMeshCount())
        append(submesh);
    else
        mesh.GetTriangles(triangles, submesh, applyBaseVertex); // logs the index
    return IntArrayOf(triangles);
}

// Sets one sub-mesh's indices, or with -1 makes them the mesh's only sub-mesh. The topology, an
// index that is out of range and the base vertex come from script code unchecked; only the
// topology is tested here, and the rest is left to SetIndices.
void SetIndicesImpl(ScriptingObjectPtr self, int32_t submesh, int32_t topology, ScriptingArrayPtr indices,
                    int32_t arraySize, bool calculateBounds, int32_t baseVertex)
{
    Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    // The number is tested before it is cast to the enum. Points is the highest value accepted.
    QUARN_FAIL_RETURN_VOID_IF(topology < 0 || topology > static_cast<int32_t>(MeshTopology::Points),
                              Format("Mesh '%s': topology %d is none of the engine's", mesh.GetName(), topology).c_str());
    // Null indices are allowed and count as none, whatever arraySize says.
    const size_t count = indices != nullptr ? CountOf(indices, arraySize) : 0;
    if (submesh == -1)
    {
        // Reducing the mesh to one sub-mesh comes first, so that index 0 exists when the indices
        // are set.
        mesh.SetSubMeshCount(1, true);
        submesh = 0;
    }
    // Script indices are 32-bit; a negative one reads as a huge index, which the range check refuses.
    const uint32_t flags = MeshIndexFlags::kMarkCollisionStale | (calculateBounds ? 0 : MeshIndexFlags::kKeepSubMeshBounds);
    // A refusal ends the call here, so bounds are not worked out again from indices the mesh did
    // not take. With calculateBounds false, the flags also tell the mesh to keep the sub-mesh's
    // bounds, and the caller is responsible for them being right.
    if (!mesh.SetIndices(ElementsOf<int32_t>(indices), count, submesh, static_cast<MeshTopology>(topology), flags,
                         baseVertex))
        return;
    // Scripts read the mesh's bounds right after setting indices: with bounds asked for, the whole box follows.
    if (calculateBounds)
        mesh.RecalculateBounds();
}
} // namespace MeshBindings

namespace StaticBatchingHelperBindings
{
using namespace MeshBindingsCpp;

// The first half of building a batch: makes the combined mesh from the vertices and returns its
// wrapper, which is then the combinedMesh argument of InternalCombineIndices.
ScriptingObjectPtr InternalCombineVertices(ScriptingArrayPtr meshes, ScriptingStringPtr name)
{
    // The script array is read in place, so the script's struct must have the same layout as
    // StaticBatchMeshRecord.
    const dynamic_array<StaticBatchMeshRecord> records = ViewOf<StaticBatchMeshRecord>(meshes);
    ScriptingStringArgument meshName(name);
    Mesh* combined = StaticBatching::CombineVertices(records, meshName.ToCoreString());
    // The mesh is made natively here, with no script object waiting for it as in Internal_Create,
    // so a wrapper is fetched or created. If nothing could be combined, scripts get null.
    return combined != nullptr ? GetOrCreateScriptingWrapper(combined) : nullptr;
}

// The second half: adds the indices to the mesh that InternalCombineVertices returned, then closes
// it to script access. It must run after the vertex half, and the mesh is finished once it
// returns.
void InternalCombineIndices(ScriptingArrayPtr subMeshes, ScriptingObjectPtr combinedMesh)
{
    // The script side always hands the mesh the vertex half made; without one the call raises as every
    // mesh native does.
    Mesh& combined = GetNativeOfScriptObject<Mesh>(combinedMesh);
    const dynamic_array<StaticBatchSubMeshRecord> records = ViewOf<StaticBatchSubMeshRecord>(subMeshes);
    StaticBatching::CombineIndices(records, combined);
    // From here on get_canAccess returns false for the combined mesh, so this comes only after
    // CombineIndices has done its work.
    combined.SetIsReadable(false);
    combined.SetKeepIndices(true);
    // Comes last, so that the mesh wakes with its indices and both flags already in place.
    combined.AwakeFromLoad(AwakeFromLoadMode::Default);
}
} // namespace StaticBatchingHelperBindings
