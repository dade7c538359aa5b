/*
 * Keeps the process-wide set of GUI element instance IDs and uses it to draw elements and to find
 * the one under a point. Elements entering or leaving their manager only append to a pending list;
 * Render and HitTest fold that list into the sorted ID array before reading it. Both resolve IDs
 * to live objects on each call, so an ID whose object is gone is skipped. Drawing goes by
 * ascending world z and hit testing picks the largest z, so the element drawn last is the one that
 * gets hit.
 */
#include "Runtime/Camera/GUILayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <memory>

QUARN_IMPLEMENT_OBJECT(GUIElement, 133, "", TypeFlags::Abstract)
QUARN_IMPLEMENT_OBJECT(GUILayer, 92, "", TypeFlags::None)

namespace GUILayerCpp
{
// Layer 2 is the ignore-raycast layer: its elements are drawn but never hit.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

// One queued registration, or a removal when add is false.
struct PendingChange
{
    bool add = false;
    int32_t instanceID = 0;
};

struct Registry
{
    // Ascending and free of duplicates; Insert and Erase rely on this for their binary searches.
    dynamic_array<int32_t> ids{kMemRenderer};
    dynamic_array<PendingChange> pending{kMemRenderer};
};

// A function-local static, so the pointer exists from its first use whatever the order of static
// initialisation. It holds null until InitializeClass and again after CleanupClass.
std::unique_ptr<Registry>& GetRegistryStorage()
{
    static std::unique_ptr<Registry> registry;
    return registry;
}

Registry* GetRegistry()
{
    return GetRegistryStorage().get();
}

Transform* TransformOf(GUIElement& element)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

// An element without a game object or transform counts as z 0, so it still sorts and can still be
// hit.
float WorldZ(GUIElement& element)
{
    Transform* transform = TransformOf(element);
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// Without a game object the result is 0, which matches no mask: such an element is neither drawn
// nor hit.
uint32_t LayerBit(GUIElement& element)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr ? 1u << gameObject->GetLayer() : 0u;
}
} // namespace GUILayerCpp

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GUIElement::~GUIElement() = default;

void GUIElement::AddToManager()
{
    GUIElementRegistry::QueueAdd(GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUIElementRegistry::QueueRemove(GetInstanceID());
}

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GUILayer::~GUILayer() = default;

// Replaces a registry that already exists, dropping its IDs and pending changes.
void GUILayer::InitializeClass()
{
    GUILayerCpp::GetRegistryStorage() = std::make_unique<GUILayerCpp::Registry>();
}

void GUILayer::CleanupClass()
{
    GUILayerCpp::GetRegistryStorage().reset();
}

void GUILayer::Render(Camera& camera, uint32_t cullingMask, const Rectf& screenRect)
{
    GUIElementRegistry::ApplyPendingChanges();
    if (GUIElementRegistry::GetIDs().empty())
        return;
    // The sorted pointers live in a temporary list, so registrations queued while elements draw
    // cannot disturb this loop; they take effect at the next render or hit test.
    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    GUIElementRegistry::BuildSortedElements(elements);
    for (GUIElement* element : elements)
        if ((GUILayerCpp::LayerBit(*element) & cullingMask) != 0)
            element->RenderGUIElement(screenRect, camera);
}

GUIElement* GUILayer::HitTest(Camera& camera, const Vector2f& screenPoint)
{
    using namespace GUILayerCpp;
    GUIElementRegistry::ApplyPendingChanges();
    // The near distance only supplies a depth for the conversion; the tests below use x and y
    // alone.
    const Vector3f viewport = camera.ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera.GetNear()));
    // Written as a negated conjunction so that a NaN coordinate fails too and returns null.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Vector2f screen = GetCameraScreenSize();
    // Scales the viewport position to pixels: viewport (0.5, 0.25) on an 800 by 600 screen gives
    // (400, 150).
    const Vector2f p(viewport.x * screen.x, viewport.y * screen.y);
    const uint32_t mask = camera.GetCullingMask() & ~kIgnoreRaycastLayerBit;
    const Rectf cameraRect = camera.GetPixelRect();
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (int32_t id : GUIElementRegistry::GetIDs())
    {
        GUIElement* element = dynamic_cast<GUIElement*>(FindLiveObject(id));
        if (element == nullptr || (LayerBit(*element) & mask) == 0)
            continue;
        const Rectf r = element->GetScreenRect(cameraRect);
        // Left and bottom edges inclusive, right and top exclusive.
        if (!(p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height))
            continue;
        const float z = WorldZ(*element);
        // The strict comparison keeps the first candidate on equal z, which is the one with the
        // lowest instance ID because the IDs ascend. Testing best for null lets an element with
        // negative z win as well.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

namespace GUIElementRegistry
{
bool Exists()
{
    return GUILayerCpp::GetRegistry() != nullptr;
}

// Does nothing when no registry exists, so elements may come and go outside its lifetime.
void QueueAdd(int32_t instanceID)
{
    if (GUILayerCpp::Registry* registry = GUILayerCpp::GetRegistry())
        registry->pending.push_back(GUILayerCpp::PendingChange{true, instanceID});
}

void QueueRemove(int32_t instanceID)
{
    if (GUILayerCpp::Registry* registry = GUILayerCpp::GetRegistry())
        registry->pending.push_back(GUILayerCpp::PendingChange{false, instanceID});
}

void ApplyPendingChanges()
{
    GUILayerCpp::Registry* registry = GUILayerCpp::GetRegistry();
    if (registry == nullptr)
        return;
    // Insert and Erase touch only ids, so pending stays fixed during the loop. Order decides the
    // result: add 7 then remove 7 leaves 7 out, while remove 7 then add 7 leaves it in.
    for (const GUILayerCpp::PendingChange& change : registry->pending)
    {
        if (change.add)
            Insert(change.instanceID);
        else
            Erase(change.instanceID);
    }
    registry->pending.clear();
}

bool Insert(int32_t instanceID)
{
    GUILayerCpp::Registry* registry = GUILayerCpp::GetRegistry();
    if (registry == nullptr)
        return false;
    dynamic_array<int32_t>& ids = registry->ids;
    // Finds the first ID not less than the new one: inserting 10 into {3, 8, 12} stops at 12 and
    // gives {3, 8, 10, 12}.
    int32_t* at = std::lower_bound(ids.begin(), ids.end(), instanceID);
    if (at != ids.end() && *at == instanceID)
        return false;
    ids.insert(at, instanceID);
    return true;
}

bool Erase(int32_t instanceID)
{
    GUILayerCpp::Registry* registry = GUILayerCpp::GetRegistry();
    if (registry == nullptr)
        return false;
    dynamic_array<int32_t>& ids = registry->ids;
    int32_t* at = std::lower_bound(ids.begin(), ids.end(), instanceID);
    if (at == ids.end() || *at != instanceID)
        return false;
    ids.erase(at);
    return true;
}

const dynamic_array<int32_t>& GetIDs()
{
    // Stands in when there is no registry, so callers can iterate the result without a null check.
    static const dynamic_array<int32_t> kNone(kMemRenderer);
    const GUILayerCpp::Registry* registry = GUILayerCpp::GetRegistry();
    return registry != nullptr ? registry->ids : kNone;
}

void BuildSortedElements(dynamic_array<GUIElement*>& out)
{
    out.clear();
    out.reserve(GetIDs().size());
    for (int32_t id : GetIDs())
        if (GUIElement* element = dynamic_cast<GUIElement*>(FindLiveObject(id)))
            out.push_back(element);
    std::sort(out.begin(), out.end(),
              [](GUIElement* a, GUIElement* b) { return GUILayerCpp::WorldZ(*a) < GUILayerCpp::WorldZ(*b); });
}
} // namespace GUIElementRegistry

GUILayer* FindEnabledGUILayer(const Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    GUILayer* layer = gameObject != nullptr ? gameObject->QueryComponent<GUILayer>() : nullptr;
    return layer != nullptr && layer->GetEnabled() && layer->IsActive() ? layer : nullptr;
}
