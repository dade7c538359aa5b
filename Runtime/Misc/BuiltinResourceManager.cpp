/*
 * Keeps a sorted table from (name, class ID) to the instance ID of an object in the default
 * resource file, and loads through that ID on demand. Filling resolves class names and IDs and
 * then sorts; lookups binary-search with the same ordering, so the two have to agree. The table
 * pointer comes and goes with filling and clearing, while the ready flag is set by the first fill
 * and not reset. The script entry point maps a script class to a native type and then uses the
 * native lookup.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace BuiltinResourceManagerLocal
{
using Row = BuiltinResourceRow;

// Rows may stand in any order, as filling sorts them. A name may repeat with different classes:
// "Arial.ttf" appears as Material, Font and Texture2D, and only name and class together pick one
// entry.
const Row kRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {69, "Internal-Colored.shader", "Shader"},
    {70, "Unlit-TextureColor.shader", "Shader"},
    {71, "Unlit-VertexColor.shader", "Shader"},
    {72, "Internal-Blit.shader", "Shader"},
    {73, "Sprites-Default.shader", "Shader"},
    {74, "Skybox-6Sided.shader", "Shader"},
    {75, "Normal-Diffuse.shader", "Shader"},
    {86, "Standard.shader", "Shader"},
    {76, "Internal-ConvertTexture.shader", "Shader"},
    {77, "Internal-ScreenSpaceShadows.shader", "Shader"},
    {78, "Internal-MotionVectors.shader", "Shader"},
    {79, "Internal-DeferredShading.shader", "Shader"},
    {80, "Internal-DeferredReflections.shader", "Shader"},
    {88, "Internal-PrePassLighting.shader", "Shader"},
    {90, "PostProcessing-Uber.shader", "Shader"},
    {91, "PostProcessing-LutGenerator.shader", "Shader"},
    {92, "PostProcessing-Blit.shader", "Shader"},
    {93, "Internal-CubeCopy.shader", "Shader"},
    {94, "Internal-CubeBlur.shader", "Shader"},
    {95, "Internal-CubeBlend.shader", "Shader"},
    {9001, "Internal-GUITextureClip.shader", "Shader"},
    {9002, "Internal-GUITextureClipText.shader", "Shader"},
    {9004, "Internal-GUITextureBlit.shader", "Shader"},
    {9005, "Internal-GUIRoundedRect.shader", "Shader"},
    {300, "Internal-Skinning.compute", "ComputeShader"},
    {301, "Internal-BlendShape.compute", "ComputeShader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10770, "UI-Default.shader", "Shader"},
    {10771, "UI-DefaultETC1.shader", "Shader"},
    {10790, "ScaledBlit-Sharpen.shader", "Shader"},
    {10791, "ScaledBlit-Resample.shader", "Shader"},
    {10792, "ScaledBlit-Smooth.shader", "Shader"},
    {10793, "ScaledBlit-Copy.shader", "Shader"},
    {10900, "Unlit-Color.shader", "Shader"},
    {10901, "GIDebug-TextureUV.shader", "Shader"},
    {10902, "GIDebug-UV1sAsPositions.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10403, "QuarnSplash-cube.png", "Texture2D"},
    {10404, "QuarnSplash-cube.png", "Sprite"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11993, "TemplateAsset", "MonoScript"},
    {11995, "VisualTreeAsset", "MonoScript"},
    {11998, "StyleSheet", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
    {15000, "VR/QuarnSplash-HolographicTrackingLoss.png", "Texture2D"},
    {13312, "Tile", "MonoScript"},
    {13313, "TileBase", "MonoScript"},
    {19000, "TextSettings", "MonoScript"},
    {19001, "FontAsset", "MonoScript"},
    {19002, "TextSpriteAsset", "MonoScript"},
    {19003, "TextGradientPreset", "MonoScript"},
    {19004, "TextStyleSheet", "MonoScript"},
};

struct Entry
{
    const char* name;
    const TypeRecord* type; // null when this build lacks the class
    int64_t identifier;
    // 0 when the table was filled without a persistent manager; GetBuiltinResource then treats the
    // entry as not loadable.
    int32_t instanceID;
};

// An entry without a class sorts before every class of the same name.
int32_t ClassIDOf(const TypeRecord* type)
{
    // INT32_MIN gives rows of unknown classes a defined place, so the sort works without a class
    // ID. Find rejects a null type and so does not ask for them.
    return type != nullptr ? type->classID : INT32_MIN;
}

bool Less(const Entry& a, const char* name, int32_t classID)
{
    // Orders by name, then by class ID: for equal names, class 5 comes before class 9. Equal pairs
    // give false both ways, as std::sort requires. The right side is a bare key instead of an
    // Entry, so that the sort and the binary search can share this function.
    const int order = std::strcmp(a.name, name);
    return order < 0 || (order == 0 && ClassIDOf(a.type) < classID);
}

// Process-wide; filled and emptied by the graphics start-up and clean-up.
dynamic_array<Entry>* s_Entries = nullptr;
// Stays true after clearing, so a lookup in a cleared table reaches the search, finds nothing and
// logs the failure instead of returning null silently.
bool s_Ready = false;

// Returns a pointer into the table, valid until the next fill or clear. A missing table, type or
// name finds nothing.
const Entry* Find(const TypeRecord* type, const char* name)
{
    if (s_Entries == nullptr || type == nullptr || name == nullptr)
        return nullptr;
    const int32_t classID = type->classID;
    // The searched value 0 is a dummy, as the key travels in the lambda's captures. The result is
    // the first entry not below (name, class), which may be a neighbour: asking for a class the
    // name lacks lands on the next class or the next name. That is why both parts are compared
    // again.
    auto it = std::lower_bound(s_Entries->begin(), s_Entries->end(), 0,
                               [&](const Entry& entry, int) { return Less(entry, name, classID); });
    if (it == s_Entries->end() || std::strcmp(it->name, name) != 0 || ClassIDOf(it->type) != classID)
        return nullptr;
    return &*it;
}
} // namespace BuiltinResourceManagerLocal

void InitializeBuiltinResources()
{
    using namespace BuiltinResourceManagerLocal;
    InitializeBuiltinResources(kRows, sizeof(kRows) / sizeof(kRows[0]));
    // The loader looks the mesh up at each call, not now, so it follows a later refill of the
    // table. The cast holds because GetBuiltinResource returns only objects derived from the
    // requested type.
    SetDeferredBuiltinMeshLoader([](const char* name) {
        return static_cast<Mesh*>(GetBuiltinResource(Mesh::GetTypeStatic(), core::string(name)));
    });
}

void InitializeBuiltinResources(const BuiltinResourceRow* rows, size_t count)
{
    using namespace BuiltinResourceManagerLocal;
    s_Ready = true;
    // The array object is allocated once and reused by later fills; ClearBuiltinResources destroys
    // it by hand and frees it under the same label.
    if (s_Entries == nullptr)
        s_Entries = new (AllocateWithLabel(sizeof(dynamic_array<Entry>), kMemResource, alignof(dynamic_array<Entry>),
                                           __FILE__, __LINE__)) dynamic_array<Entry>(kMemResource);
    // A refill replaces the rows but destroys no object loaded through the earlier ones.
    s_Entries->clear();
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (const Row& row : std::span<const Row>(rows, count))
    {
        // An entry whose class is unknown still counts in GetBuiltinResourceCount, though no
        // lookup can find it.
        Entry entry{row.name, GetTypeManager().FindTypeByName(row.className), row.identifier, 0};
        // IDs without loading: the file is opened only when an entry is first resolved.
        if (persistent != nullptr)
            entry.instanceID = persistent->GetInstanceIDFromPathAndFileID(kDefaultResourcePath, row.identifier);
        s_Entries->push_back(entry);
    }
    // Has to come after the last push_back and before any lookup, because the binary search in
    // Find relies on this order.
    std::sort(s_Entries->begin(), s_Entries->end(), [](const Entry& a, const Entry& b) {
        return Less(a, b.name, ClassIDOf(b.type));
    });
}

void ClearBuiltinResources()
{
    using namespace BuiltinResourceManagerLocal;
    if (s_Entries == nullptr)
        return;
    // Runs before the table is freed, since the IDs to destroy are read from it. Entries without a
    // live object are skipped, not loaded just to be destroyed.
    for (const Entry& entry : *s_Entries)
        if (Object* object = FindLiveObject(entry.instanceID))
            DestroySingleObject(object);
    s_Entries->~dynamic_array<Entry>();
    FreeWithLabel(s_Entries, kMemResource);
    // Null is the cleared state that Find, the count and a second clear test for.
    s_Entries = nullptr;
}

bool AreBuiltinResourcesReady()
{
    return BuiltinResourceManagerLocal::s_Ready;
}

size_t GetBuiltinResourceCount()
{
    using namespace BuiltinResourceManagerLocal;
    return s_Entries != nullptr ? s_Entries->size() : 0;
}

void UnloadBuiltinResource(const TypeRecord* type, const char* name)
{
    const BuiltinResourceManagerLocal::Entry* entry = BuiltinResourceManagerLocal::Find(type, name);
    if (entry == nullptr)
        return;
    // Destroyed without forgetting its file, so its instance ID still names the stored object.
    if (Object* object = FindLiveObject(entry->instanceID))
        DestroyObjectLocked(object);
}

int32_t GetBuiltinResourceInstanceID(const TypeRecord* type, const char* name)
{
    const BuiltinResourceManagerLocal::Entry* entry = BuiltinResourceManagerLocal::Find(type, name);
    // An entry filled without a persistent manager gives 0 too, so 0 does not prove that the name
    // is absent.
    return entry != nullptr ? entry->instanceID : 0;
}

Object* GetBuiltinResource(const TypeRecord* type, const core::string& name)
{
    using namespace BuiltinResourceManagerLocal;
    // The two exempt names go on to the search even before the first fill; with no table they fail
    // there and the failure is logged.
    if (!s_Ready && name != "Soft.psd" && name != "Default-Material.mat")
        return nullptr;
    const Entry* entry = Find(type, name.c_str());
    Object* object = entry != nullptr && entry->instanceID != 0 ? GetOrLoadObject(entry->instanceID) : nullptr;
    // The conditions are tested left to right, so IsDerivedFrom runs only with an object and a
    // type at hand. The class test protects callers that cast the result, such as the mesh loader.
    QUARN_FAIL_RETURN_IF(object == nullptr || type == nullptr || !object->IsDerivedFrom(type), nullptr,
                         Format("The resource %s could not be loaded from the resource file!", name.c_str()).c_str());
    return object;
}

ScriptingObjectPtr GetBuiltinResourceForScript(ScriptingClassPtr klass, const core::string& path,
                                               ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (path.empty())
    {
        *exception = ScriptingCreateArgumentException("Invalid path");
        return nullptr;
    }
    const TypeRecord* type = FindNativeTypeForScriptClass(klass);
    Object* object = GetBuiltinResource(type, path);
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
    // The wrapper's own class is tested as well, because the native type alone does not prove that
    // the wrapper is of klass. A mismatch here returns null with *exception still null and nothing
    // logged.
    if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}
