// The natives of the script class QuarnEngine.Mesh: a new mesh for its script object, the vertex count,
// and the channels as arrays. The mesh keeps positions and colours; any other channel reads as zeros
// (the mesh has none of it) and is refused when written. A null receiver or a destroyed mesh raises
// NullReferenceException. Main thread.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingBackend/ScriptingArray.h"

#include <cstring>

namespace MeshBindingsCpp
{
constexpr int32_t kPosition = 0;
constexpr int32_t kColor = 3;
constexpr int32_t kBlendWeights = 12;
constexpr int32_t kBlendIndices = 13;
constexpr int32_t kChannelCount = 14;

// The channels' names in messages, by channel number.
constexpr const char* kChannelNames[kChannelCount] = {"vertices", "normals", "tangents", "colors", "uv",  "uv2",
                                                      "uv3",      "uv4",     "uv5",      "uv6",    "uv7", "uv8",
                                                      "boneWeights", "boneIndices"};

// A new script array of that many elements of the core class, each zero.
ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, int32_t elementSize, int32_t count)
{
    if (elementClass == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentException("Cannot unmarshal. No scripting class type for element!"));
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, elementSize, count);
    if (count > 0)
        std::memset(ScriptingArrayGetElementAddress(array, elementSize, 0), 0, static_cast<size_t>(elementSize) * count);
    return array;
}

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
    return static_cast<size_t>(arraySize < 0 ? 0 : (arraySize < length ? arraySize : length));
}
} // namespace MeshBindingsCpp

namespace MeshBindings
{
using namespace MeshBindingsCpp;

void Internal_Create(ScriptingObjectPtr self)
{
    Mesh* mesh = Mesh::CreateMesh("");
    if (mesh != nullptr)
        AttachScriptingWrapper(self, mesh);
}

int32_t get_vertexCount(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Mesh>(self).GetVertexCount();
}

bool get_canAccess(ScriptingObjectPtr self)
{
    GetNativeOfScriptObject<Mesh>(self);
    return true; // the CPU copy is never freed
}

bool HasChannel(ScriptingObjectPtr self, int32_t channel)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    if (channel == kPosition)
        return mesh.GetVertexCount() > 0;
    return channel == kColor && mesh.HasColors();
}

void PrintErrorCantAccessChannel(ScriptingObjectPtr self, int32_t channel)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    const char* name = channel >= 0 && channel < kChannelCount ? kChannelNames[channel] : "channel";
    ErrorString(Format("Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in "
                       "import settings)",
                       name, mesh.GetName())
                    .c_str());
}

void SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim,
                            ScriptingArrayPtr values, int32_t arraySize)
{
    Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    const size_t count = CountOf(values, arraySize);
    if (channel == kPosition && dim == 3)
        mesh.SetVertices(ElementsOf<Vector3f>(values), count);
    else if (channel == kColor && format == 0)
        mesh.SetColors(ElementsOf<ColorRGBAf>(values), count);
    else if (channel == kColor)
    {
        const ColorRGBA32* packed = ElementsOf<ColorRGBA32>(values);
        dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
        colors.resize_uninitialized(packed != nullptr ? count : 0);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = ColorRGBAf(packed[i].r / 255.0f, packed[i].g / 255.0f, packed[i].b / 255.0f, packed[i].a / 255.0f);
        mesh.SetColors(colors.data(), colors.size());
    }
    else if (channel == kBlendWeights || channel == kBlendIndices)
        ErrorString("Mesh component setting not implemented");
    else
        ErrorString(Format("Mesh '%s' keeps vertex positions and colours only: channel %d was not set", mesh.GetName(),
                           channel)
                        .c_str());
}

ScriptingArrayPtr GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dim)
{
    const Mesh& mesh = GetNativeOfScriptObject<Mesh>(self);
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    const int32_t count = mesh.GetVertexCount();
    if (channel == kColor)
    {
        if (format != 0)
        {
            ScriptingArrayPtr array = NewArray(classes != nullptr ? classes->color32 : nullptr, 4, count);
            for (int32_t i = 0; mesh.HasColors() && i < count; ++i)
                *static_cast<ColorRGBA32*>(ScriptingArrayGetElementAddress(array, 4, i)) =
                    ToColorRGBA32(mesh.GetColors()[i]);
            return array;
        }
        ScriptingArrayPtr array = NewArray(classes != nullptr ? classes->color : nullptr, sizeof(ColorRGBAf), count);
        if (mesh.HasColors() && count > 0)
            std::memcpy(ScriptingArrayGetElementAddress(array, sizeof(ColorRGBAf), 0), mesh.GetColors().data(),
                        sizeof(ColorRGBAf) * count);
        return array;
    }
    if (dim == 2)
        return NewArray(classes != nullptr ? classes->vector2 : nullptr, sizeof(Vector2f), count);
    if (dim == 4)
        return NewArray(classes != nullptr ? classes->vector4 : nullptr, sizeof(Vector4f), count);
    if (dim != 3)
        return nullptr;
    ScriptingArrayPtr array = NewArray(classes != nullptr ? classes->vector3 : nullptr, sizeof(Vector3f), count);
    if (channel == kPosition && count > 0)
        std::memcpy(ScriptingArrayGetElementAddress(array, sizeof(Vector3f), 0), mesh.GetVertices().data(),
                    sizeof(Vector3f) * count);
    return array;
}
} // namespace MeshBindings
