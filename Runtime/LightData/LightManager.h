#pragma once
// LightManager: every Light that is enabled on an active game object, in the order the lights joined
// (oldest first), the listeners told of lights joining, leaving and changing, and the transform-change
// system "LightManager::kSystemTRS" through which moved lights refresh their cached matrices before
// culling reads them. One instance, made and unmade with the light class.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Light;

class LightManager
{
public:
    class LightListener
    {
    public:
        virtual ~LightListener() = default;
        virtual void OnLightAdded(Light& light) = 0;
        virtual void OnLightRemoved(Light& light) = 0;
        virtual void OnLightChanged(Light& light) = 0;
    };

    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Appends the light (moving it to the end when listed) and follows its transform.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    void DirtyLight(Light& light);
    // A listener joining is told of every listed light; one leaving, of every listed light again.
    void AddListener(LightListener& listener);
    void RemoveListener(LightListener& listener);

    // Refreshes every moved light unless this one is listed and its transform has no pending change.
    void EnsureLightUpToDate(Light& light);
    // The same for every listed light at once: one look at the dispatch rather than one per light.
    void EnsureAllLightsUpToDate();
    void UpdateChangedTransforms();

    const List<Light>& GetLights() const { return m_Lights; }
    size_t CountLights() const;
    TransformChangeSystemHandle GetTransformSystem() const { return m_TransformSystem; }

private:
    void RegisterTransformSystem();
    void SetTransformInterest(Light& light, bool interested);

    List<Light> m_Lights;
    dynamic_array<LightListener*> m_Listeners;
    TransformChangeSystemHandle m_TransformSystem = -1;
};

// Null before the light class starts and after it is cleaned up.
LightManager* GetLightManagerPtr();
void CreateLightManager();
void DestroyLightManager();
