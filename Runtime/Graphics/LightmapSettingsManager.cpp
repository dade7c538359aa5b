/*
 * Keeps the baked and realtime lightmap indices of renderers and terrains in step with the current
 * settings while scenes come and go. Free functions registered as global callbacks forward to the
 * one manager in s_Manager and do nothing while it is null. An additive load shifts the loaded
 * objects' indices before joining their data to the current settings, because the shift is the
 * count before the join. An unload cuts the data out first, because the cut yields the shift.
 * Renderers and terrains take the same two shifts.
 */
#include "Runtime/Graphics/LightmapSettingsManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

namespace LightmapSettingsManagerCpp
{
LightmapSettingsManager* s_Manager = nullptr;
// The hooks here and below belong to the file, not to the manager: creating or destroying the
// manager leaves them as they are, so they can be installed before it exists.
RealtimeGISceneHooks s_RealtimeGI;
TerrainLightmapShiftFunction s_TerrainShift = nullptr;
LightProbesPositionCountFunction s_ProbeCount = nullptr;

// Only for the warning text; any value other than 0 reads as "Directional".
const char* ModeName(int32_t mode)
{
    return mode == 0 ? "Non-Directional" : "Directional";
}

// The class by name: renderers and terrains lie above this library.
const TypeRecord* FindClass(const char* name)
{
    return GetTypeManager().FindTypeByName(name);
}

// A class name that was not found gives a null type, which matches no object, so callers pass
// FindClass results on unchecked.
bool IsOfClass(const Object& object, const TypeRecord* type)
{
    return type != nullptr && object.GetTypeRecord()->IsDerivedFrom(type);
}

// Appends to out without clearing it and keeps the order of the input; null entries are skipped.
void CollectOfClass(Object* const* objects, size_t count, const TypeRecord* type, dynamic_array<Object*>& out)
{
    for (size_t i = 0; i < count; ++i)
        if (objects[i] != nullptr && IsOfClass(*objects[i], type))
            out.push_back(objects[i]);
}

// Every scene instance of the class now loaded (assets are not shifted).
void CollectSceneObjectsOfClass(const TypeRecord* type, dynamic_array<Object*>& out)
{
    if (type == nullptr)
        return;
    dynamic_array<Object*> all(kMemTempAlloc);
    FindObjectsOfType(type, all);
    for (Object* object : all)
        if (!object->IsPersistent())
            out.push_back(object);
}

void ShiftTerrains(const dynamic_array<Object*>& terrains, uint64_t baked, uint64_t realtime)
{
    if (s_TerrainShift != nullptr && !terrains.empty())
        s_TerrainShift(terrains.data(), terrains.size(), baked, realtime);
}

// The queue holds instance IDs, so each is resolved again and those with no live object are
// dropped. The mode is cast unchecked: a value outside the enum, such as 3, only registers the
// scene and calls the realtime GI hook.
void OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue& queue, int32_t mode)
{
    if (s_Manager == nullptr)
        return;
    dynamic_array<Object*> objects(kMemTempAlloc);
    for (int bucket = 0; bucket < kAwakeBucketCount; ++bucket)
        for (const AwakeFromLoadQueue::Item& item : queue.GetBucketItems(bucket))
            if (Object* live = FindLiveObject(item.instanceID))
                objects.push_back(live);
    s_Manager->SceneLoaded(sceneHandle, objects.data(), objects.size(), static_cast<LightmapSceneLoadMode>(mode));
}

void OnSceneUnloaded(int32_t sceneHandle)
{
    if (s_Manager != nullptr)
        s_Manager->SceneUnloaded(sceneHandle);
}

// Without a previous scene there is nothing to copy from, so the new scene's settings stay as
// loaded.
void OnActiveSceneChanged(QuarnScene* previous, QuarnScene* next)
{
    if (s_Manager == nullptr || previous == nullptr || next == nullptr)
        return;
    s_Manager->ActiveSceneChanged(previous->GetLevelManager(kLightmapSettingsSlot),
                                  next->GetLevelManager(kLightmapSettingsSlot));
}

void OnWorldObjectsDestroyed()
{
    if (s_Manager != nullptr)
        s_Manager->ClearRegistry();
}
} // namespace LightmapSettingsManagerCpp

void SetRealtimeGISceneHooks(const RealtimeGISceneHooks& hooks)
{
    LightmapSettingsManagerCpp::s_RealtimeGI = hooks;
}

void SetTerrainLightmapShiftFunction(TerrainLightmapShiftFunction function)
{
    LightmapSettingsManagerCpp::s_TerrainShift = function;
}

void SetLightProbesPositionCountFunction(LightProbesPositionCountFunction function)
{
    LightmapSettingsManagerCpp::s_ProbeCount = function;
}

LightProbesPositionCountFunction GetLightProbesPositionCountFunction()
{
    return LightmapSettingsManagerCpp::s_ProbeCount;
}

LightmapSettingsManager::LightmapSettingsManager() : m_Scenes(kMemRenderer)
{
    using namespace LightmapSettingsManagerCpp;
    // s_Manager is set only after this constructor returns, so a callback arriving before that
    // finds null and does nothing.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didIntegrateLoadedScene.Register(&OnSceneLoaded);
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
    callbacks.worldObjectsDestroyed.Register(&OnWorldObjectsDestroyed);
}

LightmapSettingsManager::~LightmapSettingsManager()
{
    using namespace LightmapSettingsManagerCpp;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didIntegrateLoadedScene.Unregister(&OnSceneLoaded);
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
    callbacks.worldObjectsDestroyed.Unregister(&OnWorldObjectsDestroyed);
}

void LightmapSettingsManager::SceneLoaded(int32_t sceneHandle, Object* const* loaded, size_t count,
                                          LightmapSceneLoadMode mode)
{
    using namespace LightmapSettingsManagerCpp;
    // The first object of each kind wins; later ones in the list are ignored.
    LightmapSettings* loadedSettings = nullptr;
    Object* loadedProbes = nullptr;
    const TypeRecord* probesType = FindClass("LightProbes");
    for (size_t i = 0; i < count; ++i)
    {
        if (loaded[i] == nullptr)
            continue;
        if (loadedSettings == nullptr)
            loadedSettings = DynamicObjectCast<LightmapSettings>(loaded[i]);
        if (loadedProbes == nullptr && IsOfClass(*loaded[i], probesType))
            loadedProbes = loaded[i];
    }
    // An ID of 0 means the scene brought none. Loading the same handle again overwrites its entry.
    // The index work below does not read this registry.
    m_Scenes[sceneHandle] = SceneEntry{loadedSettings != nullptr ? loadedSettings->GetInstanceID() : 0,
                                       loadedProbes != nullptr ? loadedProbes->GetInstanceID() : 0};
    LightmapSettings* current = GetLightmapSettingsPtr();
    // Nothing was there before the scene, so its indices already start at 0 and need no shift;
    // only the ranges are set, for a later unload to find.
    if (current != nullptr && (mode == LightmapSceneLoadMode::Single || mode == LightmapSceneLoadMode::FirstScene))
        current->ResetSceneRanges(sceneHandle);
    else if (current != nullptr &&
             (mode == LightmapSceneLoadMode::Additive || mode == LightmapSceneLoadMode::AdditiveWithoutLoading) &&
             loadedSettings != nullptr && loadedSettings != current)
    {
        dynamic_array<Object*> renderers(kMemTempAlloc);
        dynamic_array<Object*> terrains(kMemTempAlloc);
        CollectOfClass(loaded, count, FindClass("Renderer"), renderers);
        CollectOfClass(loaded, count, FindClass("Terrain"), terrains);
        const EnlightenSceneMapping& loadedMapping = loadedSettings->GetEnlightenSceneMapping();
        // A scene with none of these leaves the current data alone, so its objects' indices are
        // not shifted and a differing mode is not warned about.
        const bool contributes = !loadedSettings->GetLightmaps().empty() || !loadedMapping.m_Systems.empty() ||
                                 !loadedMapping.m_Probesets.empty();
        if (contributes)
        {
            if (loadedSettings->GetLightmapsMode() != current->GetLightmapsMode())
                WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: "
                                     "%s. Loaded: %s. Will use: %s.",
                                     ModeName(current->GetLightmapsMode()), ModeName(loadedSettings->GetLightmapsMode()),
                                     ModeName(current->GetLightmapsMode()))
                                  .c_str());
            // Both counts must be read before the append and the merge, or they would include the
            // scene's own entries. With 3 current lightmaps the shift starts at 0 with delta 3, so
            // a loaded renderer's baked index 1 becomes 4.
            const uint64_t baked = MakeIndexShift(0, static_cast<int32_t>(current->GetLightmaps().size()));
            const uint64_t realtime =
                MakeIndexShift(0, static_cast<int32_t>(current->GetEnlightenSceneMapping().m_SystemAtlases.size()));
            ShiftRendererLightmapIndices(renderers.data(), renderers.size(), baked, realtime);
            ShiftTerrains(terrains, baked, realtime);
            // A refusal logs the limit error; the shifted renderers then draw with the fallback textures.
            current->AppendLightmaps(sceneHandle, loadedSettings->GetLightmaps().data(),
                                     loadedSettings->GetLightmaps().size());
            if (!loadedMapping.m_Systems.empty() || !loadedMapping.m_Probesets.empty())
            {
                EnlightenSceneMapping& mapping = loadedSettings->GetEnlightenSceneMapping();
                // A loaded mapping without ranges is first assigned to its own scene; this changes
                // the loaded settings, not the current ones.
                if (mapping.GetSceneRanges().empty())
                    mapping.ResetSceneRangesToScene(sceneHandle);
                current->GetEnlightenSceneMapping().MergeSceneMapping(sceneHandle, mapping);
            }
        }
        // Outside the block above, so a scene that brings only probes still counts. Probes are not
        // merged: the loaded set replaces the current one, and an empty set leaves it in place.
        if (LightProbesPositionCountFunction probeCount = GetLightProbesPositionCountFunction())
        {
            Object* probes = loadedSettings->GetLightProbes();
            if (probes != nullptr && probeCount(*probes) > 0)
                current->SetLightProbes(loadedSettings->GetLightProbes());
        }
    }
    // Runs last, when any merge is done, and for every mode, even without current settings.
    if (s_RealtimeGI.sceneLoaded != nullptr)
        s_RealtimeGI.sceneLoaded(sceneHandle);
}

void LightmapSettingsManager::SceneUnloaded(int32_t sceneHandle)
{
    using namespace LightmapSettingsManagerCpp;
    m_Scenes.erase(sceneHandle);
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current == nullptr)
        return;
    EnlightenSceneMapping& mapping = current->GetEnlightenSceneMapping();
    // Stays at no shift when the scene has no range in the mapping; the baked shift is found
    // separately, since a scene may have either without the other.
    uint64_t realtime = kNoIndexShift;
    const int32_t range = FindSceneRangeIndex(mapping.GetSceneRanges(), sceneHandle);
    if (range >= 0)
    {
        realtime = mapping.RemoveSceneMapping(static_cast<size_t>(range));
        // The hook receives the mapping with the scene already removed.
        if (s_RealtimeGI.sceneMappingRemoved != nullptr)
            s_RealtimeGI.sceneMappingRemoved(sceneHandle, "", mapping);
    }
    const uint64_t baked = current->RemoveLightmapsForScene(sceneHandle);
    dynamic_array<Object*> renderers(kMemTempAlloc);
    // Unlike a load, this searches all loaded scene objects, since any remaining scene may hold
    // indices behind the gap. If the scene owned lightmaps 3 and 4, a renderer at 5 moves to 3.
    CollectSceneObjectsOfClass(FindClass("Renderer"), renderers);
    ShiftRendererLightmapIndices(renderers.data(), renderers.size(), baked, realtime);
    dynamic_array<Object*> terrains(kMemTempAlloc);
    CollectSceneObjectsOfClass(FindClass("Terrain"), terrains);
    ShiftTerrains(terrains, baked, realtime);
}

// Additive loads gathered their data in the previous scene's settings, so the next scene's
// settings must take it over, or the indices already shifted would no longer match. Nothing is
// copied unless both objects are LightmapSettings.
void LightmapSettingsManager::ActiveSceneChanged(Object* previousSettings, Object* newSettings)
{
    LightmapSettings* previous = DynamicObjectCast<LightmapSettings>(previousSettings);
    LightmapSettings* next = DynamicObjectCast<LightmapSettings>(newSettings);
    if (previous != nullptr && next != nullptr)
        next->CopyLightmapSettings(*previous);
}

LightmapSettingsManager* GetLightmapSettingsManagerPtr()
{
    return LightmapSettingsManagerCpp::s_Manager;
}

// A second call keeps the existing manager, so the callbacks are registered once.
void CreateLightmapSettingsManager()
{
    if (LightmapSettingsManagerCpp::s_Manager == nullptr)
        LightmapSettingsManagerCpp::s_Manager = QUARN_NEW(LightmapSettingsManager, kMemRenderer);
}

void DestroyLightmapSettingsManager()
{
    if (LightmapSettingsManagerCpp::s_Manager != nullptr)
        QUARN_DELETE(LightmapSettingsManagerCpp::s_Manager, kMemRenderer);
    // Cleared after the destructor has unregistered the callbacks; a repeated call then does
    // nothing, and a new manager can be created.
    LightmapSettingsManagerCpp::s_Manager = nullptr;
}
