#pragma once
// Keeps the current lightmap settings in step with the loaded scenes: a single load makes the whole
// of the new settings the loaded scene's; an additive load appends the loaded scene's lightmaps,
// realtime-GI mapping and (when it has any) light probes to the current settings and moves the
// scene's renderers' indices past the existing ones; an unload cuts the scene's share out and moves
// the remaining renderers' indices; an active-scene change copies what the loaded scenes brought.
// Renderers are found by class ("Renderer" and its subclasses). No realtime GI or terrain module
// exists: their notifications are hooks nobody installs.
// Threads: main thread (the scene manager's load, unload and activation steps).
#include "Runtime/Core/Containers/hash_map.h"

#include <cstddef>
#include <cstdint>

class EnlightenSceneMapping;
class Object;

// Load modes as the scene-loaded events pass them.
enum class LightmapSceneLoadMode : int32_t
{
    Single = 0,
    Additive = 1,
    FirstScene = 2,
    AdditiveWithoutLoading = 5,
};

// The realtime GI side's view of loads and unloads; either may be null.
struct RealtimeGISceneHooks
{
    void (*sceneLoaded)(int32_t sceneHandle) = nullptr;
    void (*sceneMappingRemoved)(int32_t sceneHandle, const char* name, const EnlightenSceneMapping& mapping) = nullptr;
};
void SetRealtimeGISceneHooks(const RealtimeGISceneHooks& hooks);
// The terrain module's share of the index shifts; null without one.
using TerrainLightmapShiftFunction = void (*)(Object* const* terrains, size_t count, uint64_t bakedShift,
                                              uint64_t realtimeShift);
void SetTerrainLightmapShiftFunction(TerrainLightmapShiftFunction function);

// The probe-position count of a light-probe asset, installed by the light-probe class; without it a
// loaded scene's probes never replace the current ones.
using LightProbesPositionCountFunction = size_t (*)(Object& probes);
void SetLightProbesPositionCountFunction(LightProbesPositionCountFunction function);
LightProbesPositionCountFunction GetLightProbesPositionCountFunction();

class LightmapSettingsManager
{
public:
    // Registers the scene-loaded, scene-unloaded and active-scene handlers and the clear-up handler.
    LightmapSettingsManager();
    ~LightmapSettingsManager();
    LightmapSettingsManager(const LightmapSettingsManager&) = delete;
    LightmapSettingsManager& operator=(const LightmapSettingsManager&) = delete;

    // loaded: the scene's loaded objects (null entries skipped).
    void SceneLoaded(int32_t sceneHandle, Object* const* loaded, size_t count, LightmapSceneLoadMode mode);
    void SceneUnloaded(int32_t sceneHandle);
    void ActiveSceneChanged(Object* previousSettings, Object* newSettings);
    size_t GetRegisteredSceneCount() const { return m_Scenes.size(); }
    void ClearRegistry() { m_Scenes.clear(); }

private:
    struct SceneEntry
    {
        int32_t settingsInstanceID = 0;
        int32_t probesInstanceID = 0;
    };
    core::hash_map<int32_t, SceneEntry> m_Scenes;
};

// Made by the lightmap settings class's start-up and destroyed by its clean-up; null outside.
LightmapSettingsManager* GetLightmapSettingsManagerPtr();
void CreateLightmapSettingsManager();
void DestroyLightmapSettingsManager();
