#pragma once
// Canvas (class ID 223): the behaviour that roots a tree of UI elements: how they reach the screen
// (render mode, camera, target display), in which order canvases draw and how its rect transform is
// sized in the screen-space modes. Canvases nest: render mode, camera, plane distance, target display,
// scale factor and reference pixels per unit come from the root; sorting from the nearest canvas that
// overrides it, pixel perfect likewise (else the root). The canvas manager lists roots and nested
// canvases that override sorting; the others are drawn by their parent. Each canvas owns the element
// list its renderers fill. Main thread.
#include "Modules/UI/CanvasBatchTypes.h"
#include "Modules/UI/CanvasRenderData.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class RectTransform;
class Transform;
struct TransformAccess;

enum class CanvasRenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class Canvas;

// Something that holds a canvas's resources beyond the canvas's own life (its batches' render
// nodes): told once, from the canvas's PreDestroyCleanup, after it left the canvas's list.
class CanvasDestroyListener
{
public:
    virtual void OnCanvasDestroyed(Canvas& canvas) = 0;
    // Joins the canvas's list, leaving any list it was in.
    void ListenTo(Canvas& canvas);
    void StopListening() { m_DestroyListenerLink.RemoveFromList(); }
    bool IsListening() const { return m_DestroyListenerLink.IsInList(); }

protected:
    ~CanvasDestroyListener() = default;

private:
    friend class Canvas;
    ListNode<CanvasDestroyListener> m_DestroyListenerLink{this};
};

class Canvas final : public Behaviour
{
    QUARN_DECLARE_OBJECT(Canvas, Behaviour)
    // Version 3: the behaviour's fields, "m_RenderMode", "m_Camera", "m_PlaneDistance", "m_PixelPerfect",
    // "m_ReceivesEvents", "m_OverrideSorting", "m_OverridePixelPerfect", "m_SortingBucketNormalizedSize",
    // "m_AdditionalShaderChannelsFlag", alignment, "m_SortingLayerID", "m_SortingOrder", "m_TargetDisplay".
    // Data of version 2 or older reads additional shader channels 25.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kOldDataShaderChannels = 25;
    static constexpr float kMinScaleFactor = 0.0001f;
    static constexpr float kMinConsistentScaleFactor = 0.001f;

    Canvas(MemLabelId label, ObjectCreationMode mode);

    // Registers the hierarchy message handler, the change systems and creates the canvas manager.
    static void InitializeClass();
    static void CleanupClass();

    // --- overrides ---
    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void WillDestroyComponent() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void ClearBatchData();

    // --- derived rules ---
    Canvas& GetRootCanvas();
    Canvas& GetSortingCanvas();
    Canvas& GetPixelPerfectCanvas();
    CanvasRenderMode GetEffectiveRenderMode();
    // The root's camera when it resolves to a live one.
    Camera* GetRootCamera();
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }
    RectTransform* GetRectTransform() const;

    // --- script-facing operations ---
    CanvasRenderMode GetRenderMode() const { return static_cast<CanvasRenderMode>(m_RenderMode); }
    void SetRenderMode(CanvasRenderMode mode);
    Rectf GetPixelRect();
    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() { return GetPixelPerfectCanvas().m_PixelPerfect; }
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    int32_t GetRenderOrder();
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int32_t GetSortingOrder() { return GetSortingCanvas().m_SortingOrder; }
    void SetSortingOrder(int32_t value);
    int32_t GetTargetDisplay() { return GetRootCanvas().m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = static_cast<int8_t>(display); }
    int32_t GetSortingLayerID() { return GetSortingCanvas().m_SortingLayerID; }
    int32_t GetSortingLayerValue() { return GetSortingCanvas().m_SortingLayerValue; }
    void SetSortingLayerID(int32_t id);
    int32_t GetAdditionalShaderChannels() const { return m_AdditionalShaderChannelsFlag; }
    void SetAdditionalShaderChannels(int32_t flags);
    Camera* GetWorldCamera();
    void SetWorldCamera(Camera* camera);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    void SetSortingBucketNormalizedSize(float size) { m_SortingBucketNormalizedSize = size; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }

    // --- used by the manager, the renderers and the utility natives ---
    // Drives the rect transform of a screen-space root canvas, then of each nested canvas.
    void UpdateCanvasRectTransform(bool alignWithCamera);
    void PlaceCanvasInFrontOfCamera();
    void UpdateParentCanvas();
    void UpdateCanvasSpaceMatrix();
    // The canvas-space matrices of the canvases whose transforms moved since the last call (their
    // nested canvases with them).
    static void ProcessCanvasTransformChanges();
    // The parents of the canvases whose sibling order changed since the last call rebuild their order.
    static void ProcessCanvasSiblingChanges();
    // The bounds of the last built geometry with the nested canvases' merged in.
    const MinMaxAABB& GetCanvasBounds();
    // Where the canvas's placeholder stands in its parent's element walk; -1 when the walk met none.
    int32_t GetNestedOrderIndex() const { return static_cast<int32_t>(m_NestedOrderIndex); }
    void SetNestedOrderIndex(int32_t index) { m_NestedOrderIndex = static_cast<float>(index); }
    // Orders the nested canvases by CompareNestedCanvases.
    void SortNestedCanvases();
    void AddNestedCanvas(Canvas& nested);
    void RemoveNestedCanvas(Canvas& nested);
    void MarkDirty(uint16_t flags) { m_RenderData.Mark(flags); }
    CanvasRenderData& GetRenderData() { return m_RenderData; }
    JobFence& GetBatchFence() { return m_BatchData.batchFence; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    void AddDestroyListener(CanvasDestroyListener& listener) { m_DestroyListeners.PushBack(listener.m_DestroyListenerLink); }
    size_t GetDestroyListenerCount() const { return m_DestroyListeners.Count(); }
    // Marks the bounds of this canvas and every canvas above it for recomputing.
    void MarkBoundsDirty();
    // Delivers the message to every component of the game object and its descendants, depth first.
    void Broadcast(const MessageIdentifier& message);

protected:
    ~Canvas() override = default;

private:
    void OnOverrideSortingChanged();
    // A nested canvas that overrides sorting is listed by the manager, else by its parent: moves it to
    // the list its flag names and tells the hierarchy.
    void ListForOverrideSorting();
    void JoinManagerList();
    void LeaveManagerList();
    void RefreshSortingLayerValue();
    static void OnCanvasHierarchyChanged(Object* receiver, int32_t messageID, MessageData* data);
    static void OnParentHierarchyChanged(const TransformAccess* transforms, size_t count);

    int32_t m_RenderMode = static_cast<int32_t>(CanvasRenderMode::WorldSpace);
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    float m_SortingBucketNormalizedSize = 0.0f;
    int32_t m_AdditionalShaderChannelsFlag = 0;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;

    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Canvas* m_ParentCanvas = nullptr;
    dynamic_array<Canvas*> m_NestedCanvases;
    float m_NestedOrderIndex = 0.0f;
    int16_t m_SortingLayerValue = 0;
    MinMaxAABB m_Bounds;
    bool m_BoundsDirty = true;
    CanvasRenderData m_RenderData;
    // The last batch build's results and fences; after the render data, so it goes (waiting) first.
    CanvasBatchData m_BatchData;
    bool m_BeingDestroyed = false;
    List<CanvasDestroyListener> m_DestroyListeners;
    float m_PrevPlaneDistance = 100.0f;
    bool m_PrevPixelPerfect = false;
    bool m_PrevOverrideSorting = false;
    float m_PrevSortingBucketNormalizedSize = 0.0f;
};

// The rendering size of the display: the main screen's, or display d's when 1 <= d < the number of
// displays.
Vector2f GetCanvasDisplayRenderingSize(int32_t display);

// True when a's nested canvas draws before b's: by sorting layer (not on overlays), then sorting order,
// then the place of its placeholder in the walk (canvases the walk did not meet last).
bool CompareNestedCanvases(Canvas* a, Canvas* b);

// The canvas at or above the transform (its own game object first) that counts as a parent: active in
// the hierarchy or still registered, and not being destroyed; null when there is none.
Canvas* FindAcceptableCanvasAtOrAbove(Transform* transform);
