#pragma once
// FlareLayer (class ID 124): the camera component that makes its camera show lens flares. While
// enabled its camera has a fade array in the flare manager, and the camera's halo-and-flare step
// draws the flares it sees.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Behaviour.h"

class Camera;

class FlareLayer final : public Behaviour
{
    QUARN_DECLARE_OBJECT(FlareLayer, Behaviour)
public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode);

    // The lens effects start and end with the class (LensEffectInstall.h).
    static void InitializeClass();
    static void CleanupClass();

protected:
    ~FlareLayer() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The camera that was added, so the removal finds it even once the camera is gone.
    Camera* m_Camera = nullptr;
};

// Whether the camera's game object has an enabled flare layer.
bool HasEnabledFlareLayer(const Camera& camera);
