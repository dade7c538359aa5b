#pragma once
// What the player draws over the level's world that the raw frame programs do not draw: the arrival
// effect's particle renderers and the canvases (the level's buttons). A frame benchmark finds the
// enabled ones once and switches them off for the frames it compares with a raw program and times
// against it, and on again before the run goes on.
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <vector>

class LevelOverlays
{
public:
    // The enabled particle renderers and canvases of the loaded scenes.
    void Find()
    {
        FindEnabled(m_Effects);
        FindEnabled(m_Canvases);
    }
    void ShowEffects(bool show)
    {
        for (ParticleSystemRenderer* renderer : m_Effects)
            renderer->SetEnabled(show);
    }
    void ShowCanvases(bool show)
    {
        for (Canvas* canvas : m_Canvases)
            canvas->SetEnabled(show);
    }
    void Show(bool show)
    {
        ShowEffects(show);
        ShowCanvases(show);
    }
    size_t EffectCount() const { return m_Effects.size(); }

private:
    template <class T> static void FindEnabled(std::vector<T*>& into)
    {
        dynamic_array<::Object*> found(kMemTempAlloc);
        FindObjectsOfType(T::GetTypeStatic(), found, true);
        for (::Object* object : found)
            if (static_cast<T*>(object)->GetEnabled())
                into.push_back(static_cast<T*>(object));
    }

    std::vector<ParticleSystemRenderer*> m_Effects;
    std::vector<Canvas*> m_Canvases;
};
