#pragma once
// The screen-space GUI of cameras. GUIElement (class ID 133, abstract) is a component drawn in
// screen space over a camera's image; GUILayer (class ID 92) is the camera component that draws the
// elements of its camera's culling layers, back to front by transform z, after the camera's render,
// and answers which element lies under a screen point. Elements register by instance ID with one
// process-wide registry, which the GUILayer class creates at its class set-up and destroys at its
// clean-up; registrations wait in a list of changes applied before each render or hit test.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;

class GUIElement : public Behaviour
{
    QUARN_DECLARE_OBJECT(GUIElement, Behaviour)
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode);

    // Draws the element for the camera whose screen rectangle (x, y, width, height) is given.
    virtual void RenderGUIElement(const Rectf& cameraRect, Camera& camera) = 0;
    // The element's rectangle in pixels for a camera's pixel rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

protected:
    ~GUIElement() override;
    // Enabled and active: registered with the GUI layers.
    void AddToManager() override;
    void RemoveFromManager() override;
};

class GUILayer final : public Behaviour
{
    QUARN_DECLARE_OBJECT(GUILayer, Behaviour)
public:
    GUILayer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Draws the registered elements whose layer is in the culling mask, smallest z first.
    void Render(Camera& camera, uint32_t cullingMask, const Rectf& screenRect);
    // The element under the screen point (pixels), the nearest to the viewer by transform z; null
    // when none. Elements of layer 2 are never hit.
    GUIElement* HitTest(Camera& camera, const Vector2f& screenPoint);

protected:
    ~GUILayer() override;
    // The layer is in no update manager.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The element registry: the ordered set of element instance IDs and the queued changes to it.
namespace GUIElementRegistry
{
// Whether the registry exists (between the GUILayer class set-up and clean-up).
bool Exists();
// Queue a change; applied in order before the next use of the set.
void QueueAdd(int32_t instanceID);
void QueueRemove(int32_t instanceID);
void ApplyPendingChanges();
// True when the ID was new / was present.
bool Insert(int32_t instanceID);
bool Erase(int32_t instanceID);
// The registered IDs, ascending.
const dynamic_array<int32_t>& GetIDs();
// The live elements in ID order, then sorted by their transforms' world z, ascending (not stable).
void BuildSortedElements(dynamic_array<GUIElement*>& out);
} // namespace GUIElementRegistry

// The camera's game object's GUI layer when it is enabled and active, else null.
GUILayer* FindEnabledGUILayer(const Camera& camera);
