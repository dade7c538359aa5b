#pragma once
// The render manager: every registered (enabled, active) camera kept in render order, ascending by
// depth with ties in order of addition, and the camera that is rendering now. Cameras with a target
// texture go to the off-screen list (none resolve: render textures do not exist). Lists hold
// instance IDs, so a destroyed camera resolves to null and is skipped.
//
// While a camera loop runs (BeginCameraLoop ... EndCameraLoop) additions and removals are deferred
// to the loop's end, so a camera enabled or disabled from a render callback does not disturb it.
//
// Threads: main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
struct CameraStackRenderingState;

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

    // ResetAspect for every on-screen camera whose aspect is implicit (the screen size changed).
    void ResetAspectOfOnScreenCameras();

    void BeginCameraLoop() { m_InsideCameraLoop = true; }
    // Applies the deferred removals, then the deferred additions.
    void EndCameraLoop();
    bool IsInsideCameraLoop() const { return m_InsideCameraLoop; }

private:
    void AddNow(Camera& camera);
    void RemoveNow(int32_t instanceID);

    int32_t m_CurrentCamera = 0;
    CameraStackRenderingState* m_CurrentStackState = nullptr;
    dynamic_array<int32_t> m_OnScreen;
    dynamic_array<int32_t> m_OffScreen;
    dynamic_array<int32_t> m_PendingAdditions;
    dynamic_array<int32_t> m_PendingRemovals;
    bool m_InsideCameraLoop = false;
};

// The instance the camera class creates at start-up; null before and after.
RenderManager* GetRenderManagerPtr();
void CreateRenderManager();
void DestroyRenderManager();
// The instance's ResetAspectOfOnScreenCameras; nothing without one (the screen's size-change hook).
void ResetAspectOfOnScreenCameras();
