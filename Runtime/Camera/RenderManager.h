#pragma once
// The render manager: every registered (enabled, active) camera kept in render order, ascending by
// depth with ties in order of addition, and the camera that is rendering now. Cameras with a target
// texture go to the off-screen list. Lists hold instance IDs, so a destroyed camera resolves to null
// and is skipped. Also kept here: the projectors by render queue and the behaviours that want a
// render-object callback after each camera's flares. Threads: main thread.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/KeptCameraStacks.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Behaviour;
class Projector;
struct CameraStackRenderingState;

// A behaviour's render-object callback; the behaviour keeps its node while it is registered.
struct RenderObjectCallbackNode
{
    Behaviour* behaviour = nullptr;
    void (*callback)(Behaviour& behaviour) = nullptr;
    RenderObjectCallbackNode* previous = nullptr;
    RenderObjectCallbackNode* next = nullptr;
    bool IsListed() const { return previous != nullptr; }
};

class RenderManager
{
public:
    RenderManager();

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // Null when none.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    // The state of the camera stack rendering now; null between stacks.
    CameraStackRenderingState* GetCurrentStackState() const { return m_CurrentStackState; }
    void SetCurrentStackState(CameraStackRenderingState* state) { m_CurrentStackState = state; }

    // On-screen cameras first, then off-screen, each in list order; unresolvable entries are null.
    size_t GetAllCamerasCount() const { return m_OnScreen.size() + m_OffScreen.size(); }
    size_t GetAllCameras(dynamic_array<Camera*>& out) const;
    const dynamic_array<int32_t>& GetOnScreenCameraIDs() const { return m_OnScreen; }
    const dynamic_array<int32_t>& GetOffScreenCameraIDs() const { return m_OffScreen; }
    // Each list's camera stacks (FindCameraStacks), kept between frames (KeptCameraStacks.h). Not
    // inside a camera loop, which walks them.
    const dynamic_array<CameraStack>& GetOnScreenCameraStacks() { return m_OnScreenStacks.Get(m_OnScreen); }
    const dynamic_array<CameraStack>& GetOffScreenCameraStacks() { return m_OffScreenStacks.Get(m_OffScreen); }

    // ResetAspect for every on-screen camera whose aspect is implicit (the screen size changed).
    void ResetAspectOfOnScreenCameras();

    // The on-screen cameras of the display (only display 0 has cameras here) stack by stack, each
    // culled and rendered with flags 4 and the callbacks around its image effects.
    // Each frame the player renders the off-screen cameras, then the on-screen ones through their camera
    // stacks; a camera renders once a frame, also when its target goes in the off-screen loop.
    void RenderCameras(int32_t display, CameraImageEffectsCallback beforeImageEffects = nullptr,
                       CameraImageEffectsCallback afterImageEffects = nullptr);
    void RenderOffscreenCameras();

    // Some listed camera is enabled and wants motion vectors (depth texture mode bit 2).
    bool AnyCameraWantsMotionVectors() const;
    // Every listed camera's current view-projection becomes its previous one.
    void UpdateCameraMotionVectorMatrices();
    // Drops the frame's intermediate renderers and ends the device's end-of-frame geometry jobs.
    void EndOfFrameCleanup();

    void AddProjector(Projector* projector, int32_t queue);
    void RemoveProjector(Projector* projector);
    const std::multimap<int32_t, Projector*>& GetProjectors() const { return m_Projectors; }

    // A node registers once; registering a listed node or removing an unlisted one does nothing.
    void AddRenderObjectCallback(RenderObjectCallbackNode& node);
    void RemoveRenderObjectCallback(RenderObjectCallbackNode& node);
    size_t GetRenderObjectCallbackCount() const;
    // Each registered behaviour's callback, over a moved-aside list, so (un)registering in a callback
    // is safe; a behaviour whose game object is inactive gets none.
    void InvokeRenderObjectCallbacks();

    // While a camera loop runs (BeginCameraLoop ... EndCameraLoop) additions and removals are deferred to
    // the loop's end, so a camera enabled or disabled from a render callback does not disturb it.
    void BeginCameraLoop() { m_InsideCameraLoop = true; }
    // Applies the deferred removals, then the deferred additions.
    void EndCameraLoop();
    bool IsInsideCameraLoop() const { return m_InsideCameraLoop; }

private:
    void AddNow(Camera& camera);
    void RemoveNow(int32_t instanceID);
    void RenderCameraList(const dynamic_array<int32_t>& cameras, bool onScreen, int32_t display,
                          CameraImageEffectsCallback beforeImageEffects, CameraImageEffectsCallback afterImageEffects);

    int32_t m_CurrentCamera = 0;
    CameraStackRenderingState* m_CurrentStackState = nullptr;
    dynamic_array<int32_t> m_OnScreen;
    dynamic_array<int32_t> m_OffScreen;
    dynamic_array<int32_t> m_PendingAdditions;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<int32_t> m_RenderedOffScreen; // the cameras this frame's off-screen loop rendered
    KeptCameraStacks m_OnScreenStacks;
    KeptCameraStacks m_OffScreenStacks;
    int32_t m_StackLoopDepth = 0; // camera loops walking stacks now (a callback may start another)
    bool m_InsideCameraLoop = false;
    std::multimap<int32_t, Projector*> m_Projectors;
    RenderObjectCallbackNode m_RenderObjectCallbacks; // the list's head: links to itself when empty
};

// The instance the camera class creates at start-up; null before and after.
RenderManager* GetRenderManagerPtr();
void CreateRenderManager();
void DestroyRenderManager();
// The instance's ResetAspectOfOnScreenCameras; nothing without one (the screen's size-change hook).
void ResetAspectOfOnScreenCameras();
