// The natives of the script class QuarnEngine.CanvasRenderer: the renderer's state, each on the engine
// canvas renderer behind the script object (a null or destroyed one raises NullReferenceException; a
// null or destroyed material, texture or mesh is none); and the conversions between a list of UIVertex
// values and per-channel lists with a triangle index list. Lists arrive as script List`1 objects: a null
// one raises ArgumentNullException naming it, another element type ArgumentException, an index outside a
// channel ArgumentOutOfRangeException; a call that raises changes no list. A list is written as its own
// members would (array replaced only when too short, count set, change counter bumped). Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/ScriptBindings/UIBindingObjects.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingList.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "ScriptAPI/TextRendering/UIVertex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace CanvasRendererBindingsCpp
{
using TextRendering::UIVertex;

// The engine's vertex is the script struct byte for byte, so lists of either are copied whole.
static_assert(sizeof(UIVertex) == sizeof(QuarnEngine::UIVertex) && sizeof(UIVertex) == 76);
// The 40 bytes before color are position, normal and tangent (12 + 12 + 16); color takes 4 and the
// four uv pairs 8 each, which gives 40 + 4 + 32 = 76. A field added to one of the two structs
// alone stops the build here instead of shifting the channels of script lists.
static_assert(offsetof(UIVertex, color) == offsetof(QuarnEngine::UIVertex, color) && offsetof(UIVertex, color) == 40);
static_assert(offsetof(UIVertex, uv3) == offsetof(QuarnEngine::UIVertex, uv3));

// The script class a channel's list holds: its namespace and name.
struct ElementType
{
    // Both strings are compared by content, so they must match the script class's spelling
    // exactly, case included.
    const char* nameSpace;
    const char* name;
};
constexpr ElementType kVertexType{"QuarnEngine", "UIVertex"};
constexpr ElementType kVector2Type{"QuarnEngine", "Vector2"};
constexpr ElementType kVector3Type{"QuarnEngine", "Vector3"};
constexpr ElementType kVector4Type{"QuarnEngine", "Vector4"};
constexpr ElementType kColor32Type{"QuarnEngine", "Color32"};
// The script's int is System.Int32, the one element type here outside the engine's namespace.
constexpr ElementType kIndexType{"System", "Int32"};

// One list argument, checked: the object, its element class and (for reading) its values.
template <class T> struct ListArgument
{
    // Kept because a write goes through the list object, not through values.
    ScriptingObjectPtr list = nullptr;
    // Kept for WriteList, whose fill call takes the class along with the element size.
    ScriptingClassPtr elementClass = nullptr;
    // Borrowed from the list: nothing here frees it. It describes the list as it was when checked,
    // so it is not read once that list has been written.
    const T* values = nullptr;
    int32_t count = 0;
};

// Turns a raw script argument into a typed view, or raises. T and type must stand for the same
// element: T sets the size that is read and written, type the class the list must hold. A list of
// Vector3 passed as "colors" raises "colors must be a List of QuarnEngine.Color32." The code after
// a raise counts on it not returning.
template <class T> ListArgument<T> CheckList(ScriptingObjectPtr list, const char* name, const ElementType& type)
{
    // Null is settled first, since the element class is asked of the object itself.
    if (list == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException(name));
    ListArgument<T> argument;
    argument.list = list;
    argument.elementClass = ScriptingListGetElementClass(list);
    // A missing class is tested before its names are read. The size is tested on top of the names
    // because the values are read and copied as raw T: a class of the right name but another size
    // would put the elements after the first at wrong addresses.
    if (argument.elementClass == nullptr ||
        std::strcmp(ScriptingClassGetNamespace(argument.elementClass), type.nameSpace) != 0 ||
        std::strcmp(ScriptingClassGetName(argument.elementClass), type.name) != 0 ||
        ScriptingClassGetArrayElementSize(argument.elementClass) != static_cast<int32_t>(sizeof(T)))
        ScriptingRaiseArgumentException("%s must be a List of %s.%s.", name, type.nameSpace, type.name);
    const void* values = nullptr;
    // The count is in elements, not bytes. At 0 the loops below do not run, so values is not read
    // for an empty list.
    ScriptingListGetValues(list, static_cast<int32_t>(sizeof(T)), &values, &argument.count);
    argument.values = static_cast<const T*>(values);
    return argument;
}

// Makes the list hold exactly these values: its count becomes values.size(), so what it held
// before is gone and an empty array empties it. The values and count in argument still describe
// the old contents afterwards.
template <class T> void WriteList(const ListArgument<T>& argument, const dynamic_array<T>& values)
{
    ScriptingListFillValues(argument.list, argument.elementClass, static_cast<int32_t>(sizeof(T)), values.data(),
                            static_cast<int32_t>(values.size()));
}

// One channel of every vertex, in vertex order.
template <class T, class Member>
void WriteChannel(const ListArgument<T>& channel, const ListArgument<UIVertex>& vertices, Member member)
{
    dynamic_array<T> values(kMemTempAlloc);
    // The slots start with undefined contents, which is fine because the loop below writes all of
    // them.
    values.resize_uninitialized(static_cast<size_t>(vertices.count));
    for (int32_t i = 0; i < vertices.count; ++i)
        values[static_cast<size_t>(i)] = vertices.values[i].*member;
    WriteList(channel, values);
}
} // namespace CanvasRendererBindingsCpp

namespace CanvasRendererBindings
{
using namespace CanvasRendererBindingsCpp;

// Takes the vertices apart: all eight channel lists end with one entry per vertex, whatever they
// held before, so four vertices leave eight lists of four. No channel list can be the vertex list,
// since their element classes differ, so source.values stays readable through all the writes. One
// list passed for two channels of the same type ends with the later channel's values.
void SplitUIVertexStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                  ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr uv2s,
                                  ScriptingObjectPtr uv3s, ScriptingObjectPtr normals, ScriptingObjectPtr tangents)
{
    // Every argument is checked before the first list is written.
    const ListArgument<UIVertex> source = CheckList<UIVertex>(vertices, "verts", kVertexType);
    // With several bad arguments, the first in this order is the one reported.
    const ListArgument<Vector3f> positionList = CheckList<Vector3f>(positions, "positions", kVector3Type);
    const ListArgument<ColorRGBA32> colorList = CheckList<ColorRGBA32>(colors, "colors", kColor32Type);
    // The name goes into the exception text, so the spelling "uv0S" is what a script sees, unlike
    // the parameter name uv0s.
    const ListArgument<Vector2f> uv0List = CheckList<Vector2f>(uv0s, "uv0S", kVector2Type);
    const ListArgument<Vector2f> uv1List = CheckList<Vector2f>(uv1s, "uv1S", kVector2Type);
    const ListArgument<Vector2f> uv2List = CheckList<Vector2f>(uv2s, "uv2S", kVector2Type);
    const ListArgument<Vector2f> uv3List = CheckList<Vector2f>(uv3s, "uv3S", kVector2Type);
    const ListArgument<Vector3f> normalList = CheckList<Vector3f>(normals, "normals", kVector3Type);
    const ListArgument<Vector4f> tangentList = CheckList<Vector4f>(tangents, "tangents", kVector4Type);

    // The writes start here, after the last check. A check added later belongs above this line, or
    // a raise could leave some channels already replaced.
    WriteChannel(positionList, source, &UIVertex::position);
    WriteChannel(colorList, source, &UIVertex::color);
    WriteChannel(uv0List, source, &UIVertex::uv0);
    WriteChannel(uv1List, source, &UIVertex::uv1);
    WriteChannel(uv2List, source, &UIVertex::uv2);
    WriteChannel(uv3List, source, &UIVertex::uv3);
    WriteChannel(normalList, source, &UIVertex::normal);
    WriteChannel(tangentList, source, &UIVertex::tangent);
}

// Splitting shares no vertices, so vertex i is entry i of the channel lists and the indices just
// count up: six vertices give 0, 1, 2, 3, 4, 5. With these indices CreateUIVertexStreamInternal
// rebuilds the same vertices in the same order.
void SplitIndicesStreamsInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr indices)
{
    const ListArgument<UIVertex> source = CheckList<UIVertex>(vertices, "verts", kVertexType);
    const ListArgument<int32_t> indexList = CheckList<int32_t>(indices, "indices", kIndexType);
    dynamic_array<int32_t> values(kMemTempAlloc);
    values.resize_uninitialized(static_cast<size_t>(source.count));
    for (int32_t i = 0; i < source.count; ++i)
        values[static_cast<size_t>(i)] = i;
    WriteList(indexList, values);
}

// The reverse of the split: an index picks one entry from all eight channels and makes one output
// vertex, so the result is as long as the index list, not the channels. Four entries with indices
// 0, 1, 2, 0, 2, 3 give six vertices, entries 0 and 2 being written twice.
void CreateUIVertexStreamInternal(ScriptingObjectPtr vertices, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                  ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr uv2s,
                                  ScriptingObjectPtr uv3s, ScriptingObjectPtr normals, ScriptingObjectPtr tangents,
                                  ScriptingObjectPtr indices)
{
    // Checked like the inputs although its old contents are not read; the write at the end
    // replaces them.
    const ListArgument<UIVertex> target = CheckList<UIVertex>(vertices, "verts", kVertexType);
    const ListArgument<Vector3f> positionList = CheckList<Vector3f>(positions, "positions", kVector3Type);
    const ListArgument<ColorRGBA32> colorList = CheckList<ColorRGBA32>(colors, "colors", kColor32Type);
    const ListArgument<Vector2f> uv0List = CheckList<Vector2f>(uv0s, "uv0S", kVector2Type);
    const ListArgument<Vector2f> uv1List = CheckList<Vector2f>(uv1s, "uv1S", kVector2Type);
    const ListArgument<Vector2f> uv2List = CheckList<Vector2f>(uv2s, "uv2S", kVector2Type);
    const ListArgument<Vector2f> uv3List = CheckList<Vector2f>(uv3s, "uv3S", kVector2Type);
    const ListArgument<Vector3f> normalList = CheckList<Vector3f>(normals, "normals", kVector3Type);
    const ListArgument<Vector4f> tangentList = CheckList<Vector4f>(tangents, "tangents", kVector4Type);
    const ListArgument<int32_t> indexList = CheckList<int32_t>(indices, "indices", kIndexType);

    // An index must address every channel list; the shortest bounds them all.
    int32_t limit = positionList.count;
    // Positions of 4 entries and colours of 3 give a limit of 3, so index 3 raises although a
    // position exists for it. One empty channel makes the limit 0: then no index passes, while an
    // empty index list still goes through and empties the vertex list.
    for (int32_t count : {colorList.count, uv0List.count, uv1List.count, uv2List.count, uv3List.count, normalList.count,
                          tangentList.count})
        limit = count < limit ? count : limit;

    // Filled aside, so an index that raises halfway leaves the script's vertex list as it was.
    dynamic_array<UIVertex> values(kMemTempAlloc);
    values.resize_uninitialized(static_cast<size_t>(indexList.count));
    for (int32_t k = 0; k < indexList.count; ++k)
    {
        const int32_t index = indexList.values[k];
        if (index < 0 || index >= limit)
            ScriptingRaiseCorlibException("System", "ArgumentOutOfRangeException",
                                          "indices[%d] is %d, outside the channel lists (%d entries).", k, index,
                                          limit);
        // The output slot follows k, the place in the index list; index is the place in the
        // channels.
        UIVertex& vertex = values[static_cast<size_t>(k)];
        // All eight fields are assigned, because the slot was left uninitialized.
        vertex.position = positionList.values[index];
        vertex.normal = normalList.values[index];
        vertex.tangent = tangentList.values[index];
        vertex.color = colorList.values[index];
        vertex.uv0 = uv0List.values[index];
        vertex.uv1 = uv1List.values[index];
        vertex.uv2 = uv2List.values[index];
        vertex.uv3 = uv3List.values[index];
    }
    WriteList(target, values);
}

// --- the renderer's state ---

namespace
{
::CanvasRenderer& Self(ScriptingObjectPtr self)
{
    // Gives a reference rather than a pointer, so the natives below use it without a null test of
    // their own.
    return GetNativeOfScriptObject<::CanvasRenderer>(self);
}
} // namespace

bool get_cull(ScriptingObjectPtr self)
{
    return Self(self).GetCull();
}

void set_cull(ScriptingObjectPtr self, bool value)
{
    Self(self).SetCull(value);
}

bool get_hasMoved(ScriptingObjectPtr self)
{
    return Self(self).HasMoved();
}

int32_t get_absoluteDepth(ScriptingObjectPtr self)
{
    return Self(self).GetAbsoluteDepth();
}

int32_t get_materialCount(ScriptingObjectPtr self)
{
    return Self(self).GetMaterialCount();
}

void set_materialCount(ScriptingObjectPtr self, int32_t value)
{
    // The number reaches the renderer as the script gave it; this layer applies no range.
    Self(self).SetMaterialCount(value);
}

void set_popMaterialCount(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetPopMaterialCount(value);
}

void set_hasPopInstruction(ScriptingObjectPtr self, bool value)
{
    Self(self).SetHasPopInstruction(value);
}

void Clear(ScriptingObjectPtr self)
{
    Self(self).Clear();
}

void DisableRectClipping(ScriptingObjectPtr self)
{
    Self(self).DisableRectClipping();
}

void EnableRectClipping_Injected(ScriptingObjectPtr self, const Rectf* rect)
{
    // The struct arrives by address and is read at once, so the caller must pass a valid
    // rectangle.
    Self(self).EnableRectClipping(*rect);
}

void GetColor_Injected(ScriptingObjectPtr self, ColorRGBAf* ret)
{
    // Four floats in r, g, b, a order, the same order in which SetColor_Injected passes them.
    const float* colour = Self(self).GetColor();
    *ret = ColorRGBAf(colour[0], colour[1], colour[2], colour[3]);
}

void SetColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // SetColor takes plain floats, so the components are laid out in an array. Values outside 0 to
    // 1 are passed on unclamped.
    const float colour[4] = {color->r, color->g, color->b, color->a};
    Self(self).SetColor(colour);
}

void SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    // An absent material is passed on as null for that index, whereas an absent renderer raises.
    Self(self).SetMaterial(NativeOrNull<Material>(material), index);
}

void SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    Self(self).SetPopMaterial(NativeOrNull<Material>(material), index);
}

ScriptingObjectPtr GetMaterial(ScriptingObjectPtr self, int32_t index)
{
    return GetOrCreateScriptingWrapper(Self(self).GetMaterial(index));
}

void SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Self(self).SetTexture(NativeOrNull<Texture>(texture));
}

void SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    Self(self).SetAlphaTexture(NativeOrNull<Texture>(texture));
}

void SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    // As with materials and textures, an absent mesh is handed to the renderer as null instead of
    // being refused.
    Self(self).SetMesh(NativeOrNull<Mesh>(mesh));
}
} // namespace CanvasRendererBindings
