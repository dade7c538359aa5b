#pragma once
// The selection of LOD levels: one compact record per registered LOD group (its world reference point,
// world size and the relative distance up to which each level is used, with a fade code per level)
// and, for every camera that culled recently, each group's active level mask and fade, chosen once per
// culling pass from the camera's view. Record 0 is reserved (group index 0 means no group); removing a
// group moves the last record into its place. Culling reads a camera's masks and fades as a
// LODDataRecord; the groups' transforms are followed by two transform-change systems. Threads: main thread.
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
struct QualityPushedValues;

enum class LODFadeMode : int32_t
{
    None = 0,
    CrossFade = 1,
    Interpolate = 2,
};

constexpr int32_t kMaximumLODLevels = 8;

// Fade codes of a level, compared by their bit patterns (a positive float is a distance band's width).
namespace LODFadeCode
{
constexpr uint32_t kNone = 0;
constexpr uint32_t kInterpolate = 0x80000000u;          // negative zero
constexpr uint32_t kAnimated = 0x80000001u;             // animated cross-fade into the next level
constexpr uint32_t kAnimatedFromPrevious = 0x80000003u; // also from the previous level
} // namespace LODFadeCode

// What a record is made from: the group's settings and levels.
struct LODLevelDescription
{
    float screenRelativeHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;
    int32_t rendererCount = 0;
};
struct LODGroupDescription
{
    LODFadeMode fadeMode = LODFadeMode::None;
    bool animateCrossFading = false;
    bool lastLevelIsBillboard = false; // the last level holds one renderer drawn as a billboard
    const LODLevelDescription* levels = nullptr;
    int32_t levelCount = 0;
    int32_t instanceID = 0; // named in the warnings
};

struct LODSelectionRecord
{
    Vector3f worldReferencePoint;
    float worldSize = 0.0f;
    float maxDistance = 0.0f;
    uint32_t lodCount = 0;
    float lodDistances[kMaximumLODLevels] = {};
    uint32_t lodFades[kMaximumLODLevels] = {};
    void* owner = nullptr;
};

struct CameraLODState
{
    int32_t cameraInstanceID = 0;
    double lastUpdateTime = 0.0;
    dynamic_array<uint8_t> activeMasks;
    dynamic_array<float> fades;
};

struct LODViewParameters
{
    bool isOrthographic = false;
    Vector3f cameraPosition;
    float fieldOfView = 60.0f; // degrees, vertical
    float orthoSize = 1.0f;
};

class LODGroupManager
{
public:
    static constexpr uint32_t kMaximumRecords = 0x10000000u;
    // Told when its record moves to another index.
    using IndexChanged = void (*)(void* owner, uint32_t newIndex);

    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    void SetIndexChangedCallback(IndexChanged callback) { m_IndexChanged = callback; }
    // Told of a group's transform that moved or turned (scaled false: only the reference point
    // changes) or was scaled (the whole record).
    using TransformChanged = void (*)(Transform& transform, bool scaled);
    void SetTransformChangedCallback(TransformChanged callback) { m_TransformChanged = callback; }
    // The new record's index, or 0 (warned) when every index is taken.
    uint32_t AddLODGroup(void* owner, const LODGroupDescription& group, const Vector3f& worldPoint, float worldSize);
    void RemoveLODGroup(uint32_t index);
    void UpdateRecord(uint32_t index, const LODGroupDescription& group, const Vector3f& worldPoint, float worldSize);
    // Only the reference point (a moved or turned group).
    void UpdateReferencePoint(uint32_t index, const Vector3f& worldPoint);

    // The camera's masks and fades, selected again unless the camera was culled within 1 ms; now is the
    // time since start-up in seconds, deltaTime the frame's scaled delta time.
    LODDataRecord CalculateLODs(int32_t cameraInstanceID, const LODViewParameters& view, float deltaTime, double now);
    // States not updated for longer than the cross-fade duration go.
    void RemoveStaleCameras(double now);
    void RemoveCamera(int32_t cameraInstanceID);

    // "kSystemLODGroupPositionRotation" and "kSystemLODGroupScale", registered once the change
    // dispatch exists (again after an unregistration).
    void RegisterTransformSystems();
    void UnregisterTransformSystems();
    // Both systems follow the transform, or neither does.
    void SetTransformInterest(Transform& transform, bool interested);
    bool IsTransformInterested(Transform& transform) const;
    // Hands the changed transforms to the callback, moved and turned ones first, then scaled ones;
    // at the start of each camera's culling, before CalculateLODs.
    void ProcessTransformChanges();
    // Every camera state and record given back (the engine's graphics shut-down); the manager is usable
    // again afterwards.
    void Release();

    // The LOD bias and maximum level of the quality level applied last, when one was applied since
    // the previous call (the values set here stay until then).
    void TakeQualityValues(const QualityPushedValues& pushed);
    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetMaximumLODLevel(uint32_t level) { m_MaximumLODLevel = level; }
    uint32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    float GetCrossFadeDuration() const { return m_CrossFadeDuration; }
    uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_SelectionRecords.size()); }
    const LODSelectionRecord& GetRecord(uint32_t index) const { return m_SelectionRecords[index]; }
    int32_t GetCameraStateCount() const { return static_cast<int32_t>(m_CameraStates.size()); }
    const CameraLODState* FindCameraState(int32_t cameraInstanceID) const;

private:
    void SelectLOD(const LODSelectionRecord& record, float distance, float step, uint8_t& mask, float& fade) const;

    dynamic_array<LODSelectionRecord> m_SelectionRecords;
    dynamic_array<CameraLODState*> m_CameraStates;
    float m_LODBias = 1.0f;
    uint32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    uint32_t m_QualityApplyCount = 0;
    IndexChanged m_IndexChanged = nullptr;
    TransformChanged m_TransformChanged = nullptr;
    TransformChangeSystemHandle m_PositionRotationSystem = -1;
    TransformChangeSystemHandle m_ScaleSystem = -1;
};

// The process's manager, made on first use.
LODGroupManager& GetLODGroupManager();
