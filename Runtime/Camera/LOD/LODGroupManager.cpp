/*
 * Holds a selection record for each registered LOD group and works out, camera by camera, which
 * level bits and fade each group has. UpdateRecord turns screen heights into switch distances
 * ahead of time; CalculateLODs brings the camera's distance to the same measure and SelectLOD
 * compares the two. Masks and fades are kept per camera because animated fades continue from them.
 * They are indexed like m_SelectionRecords, so adding or removing a group must change all these
 * arrays together. ProcessTransformChanges hands queued transform changes to the callback, through
 * which groups update their records.
 */
#include "Runtime/Camera/LOD/LODGroupManager.h"

#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace LODGroupManagerCpp
{
// The warnings name the manager's source as the engine's layout gives it.
constexpr const char* kManagerFile = "./Runtime/Graphics/LOD/LODGroupManager.cpp";

constexpr uint32_t kPositionRotationKinds = TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged;

// A lodFades entry holds either a LODFadeCode or the bits of a transition width; SelectLOD casts
// the bits back.
uint32_t FloatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

bool IsAnimated(uint32_t code)
{
    return code == LODFadeCode::kAnimated || code == LODFadeCode::kAnimatedFromPrevious;
}

// The animated cross-fade's step for the selected bit; false when it does not apply.
bool AdvanceCrossFade(uint32_t code, uint32_t bit, float step, uint8_t& mask, float& fade)
{
    // Without a positive step a fade could not advance, so the caller switches to the selected
    // level at once.
    if (step <= 0.0f)
        return false;
    // Moving away from the finer level: for bit 4, a mask of 2 becomes 6 with fade 1. Later calls
    // lower the fade by step until it reaches 0 and the mask is 4 alone.
    if (code == LODFadeCode::kAnimatedFromPrevious)
    {
        const uint32_t previous = bit >> 1;
        if (mask == previous)
        {
            mask = static_cast<uint8_t>(bit | previous);
            fade = 1.0f;
            return true;
        }
        if (mask == (bit | previous))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    // Coming back from the coarser side, the fade rises instead: for bit 2, a mask of 4 becomes 6
    // with fade 0, and steps of 0.25 end four calls later with mask 2 and fade 0. For the last
    // level the next bit is the culled bit set by SelectLOD. Bit 0x80 has no next bit in an
    // eight-bit mask.
    if (bit != 0x80)
    {
        const uint32_t next = bit << 1;
        if (mask == next)
        {
            mask = static_cast<uint8_t>(bit | next);
            fade = 0.0f;
            return true;
        }
        if (mask == (bit | next))
        {
            fade += step;
            if (fade >= 1.0f)
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    // The mask is already the selected bit or comes from no neighbouring level, such as 0 for a
    // new camera, so there is nothing to fade between.
    return false;
}
} // namespace LODGroupManagerCpp
using namespace LODGroupManagerCpp;

LODGroupManager& GetLODGroupManager()
{
    static LODGroupManager s_Manager;
    return s_Manager;
}

// Slot 0 is taken from the start, so the first group gets index 1 and 0 can mean unregistered.
LODGroupManager::LODGroupManager()
{
    m_SelectionRecords.push_back(LODSelectionRecord{});
}

LODGroupManager::~LODGroupManager()
{
    Release();
}

void LODGroupManager::Release()
{
    for (CameraLODState* state : m_CameraStates)
        delete state;
    m_CameraStates.clear_dealloc();
    m_SelectionRecords.clear_dealloc();
}

uint32_t LODGroupManager::AddLODGroup(void* owner, const LODGroupDescription& group, const Vector3f& worldPoint,
                                      float worldSize)
{
    // The size includes slot 0, so one group fewer than kMaximumRecords fits. The 0 returned tells
    // the group that it has no record.
    QUARN_LOG_RETURN_IF(m_SelectionRecords.size() >= kMaximumRecords, 0u, kModeWarning,
                        "Reaching maximum allowed number of LODGroups. Skipping.", kManagerFile, 0, group.instanceID);
    // Index 0 is the "no group" record, given back by Release.
    if (m_SelectionRecords.empty())
        m_SelectionRecords.push_back(LODSelectionRecord{});
    const uint32_t index = static_cast<uint32_t>(m_SelectionRecords.size());
    m_SelectionRecords.push_back(LODSelectionRecord{});
    m_SelectionRecords[index].owner = owner;
    UpdateRecord(index, group, worldPoint, worldSize);
    // Each camera's arrays must stay as long as m_SelectionRecords. A mask of 0 matches no level,
    // so the new group appears without a fade.
    for (CameraLODState* state : m_CameraStates)
    {
        state->activeMasks.push_back(0);
        state->fades.push_back(0.0f);
    }
    return index;
}

// Fills the gap with the last record, so indices stay dense but one other group changes its index.
// With records 0 to 4, removing 2 tells the owner of 4 that it is now 2, then moves record 4 and
// its masks and fades into slot 2. Index 0 and indices out of range are ignored.
void LODGroupManager::RemoveLODGroup(uint32_t index)
{
    if (index == 0 || index >= m_SelectionRecords.size())
        return;
    const uint32_t last = static_cast<uint32_t>(m_SelectionRecords.size()) - 1;
    // The owner is read from the last slot, so this must come before pop_back. Removing the last
    // record itself moves nobody.
    if (index != last && m_IndexChanged != nullptr)
        m_IndexChanged(m_SelectionRecords[last].owner, index);
    m_SelectionRecords[index] = m_SelectionRecords[last];
    m_SelectionRecords.pop_back();
    for (CameraLODState* state : m_CameraStates)
    {
        state->activeMasks[index] = state->activeMasks[last];
        state->fades[index] = state->fades[last];
        state->activeMasks.pop_back();
        state->fades.pop_back();
    }
}

void LODGroupManager::UpdateRecord(uint32_t index, const LODGroupDescription& group, const Vector3f& worldPoint,
                                   float worldSize)
{
    if (index >= m_SelectionRecords.size())
        return;
    LODSelectionRecord& record = m_SelectionRecords[index];
    record.worldReferencePoint = worldPoint;
    record.worldSize = worldSize;
    const int32_t count = std::clamp(group.levelCount, 0, kMaximumLODLevels);
    record.lodCount = static_cast<uint32_t>(count);
    record.maxDistance = 0.0f;
    const bool billboard = count > 0 && group.lastLevelIsBillboard && group.levels[count - 1].rendererCount == 1;
    // Interpolation covers the levels before firstFading, and the rest cross-fade. Of three
    // levels, only the last cross-fades; if it is a billboard, the last two do. In the other
    // fading modes this stays 0, so each level cross-fades.
    int32_t firstFading = 0;
    if (group.fadeMode == LODFadeMode::Interpolate)
        firstFading = billboard ? std::max(count, 2) - 2 : count - 1;
    for (int32_t i = 0; i < count; ++i)
    {
        const LODLevelDescription& level = group.levels[i];
        // The distance at which the object has shrunk to this height: a world size of 3 with
        // heights 0.6, 0.3 and 0.1 gives 5, 10 and 30.
        const float distance = worldSize / level.screenRelativeHeight;
        record.lodDistances[i] = distance;
        record.lodFades[i] = LODFadeCode::kNone;
        // The maximum is taken over the levels, not from the last one, since nothing here requires
        // the heights to fall.
        record.maxDistance = std::max(record.maxDistance, distance);
        // A world size this close to zero leaves no useful transition, so the level keeps kNone.
        if (std::fabs(worldSize) <= 1e-6f)
            continue;
        if (i >= firstFading && group.fadeMode != LODFadeMode::None)
        {
            const bool lastAllowed = i == kMaximumLODLevels - 1;
            // The first fading level has no fading level before it, so it only gets the code
            // without a transition from the previous one.
            if (group.animateCrossFading)
                record.lodFades[i] = i > firstFading ? LODFadeCode::kAnimatedFromPrevious : LODFadeCode::kAnimated;
            else if (!lastAllowed && level.fadeTransitionWidth > 1e-5f)
            {
                const float h = level.screenRelativeHeight;
                const float previous = i == 0 ? 1.0f : group.levels[i - 1].screenRelativeHeight;
                // The width is a share of the height range up to the previous level, turned into a
                // distance. World size 2, height 0.5, previous height 1 and width 0.5 start the
                // fade at height 0.75: the level ends at 4, the fade starts at 2.667, and 1.333 is
                // stored.
                const float width = std::max(distance - worldSize / (h + level.fadeTransitionWidth * (previous - h)), 0.0f);
                record.lodFades[i] = FloatBits(width);
            }
            // The eighth level uses the mask's top bit, so no bit is left to stand for culled.
            if (lastAllowed)
            {
                if (level.rendererCount > 0)
                    LogWithMode(kModeWarning, Format("Cross-fading from LOD%d to Culled is disabled.", 7).c_str(),
                                kManagerFile, 0, group.instanceID);
                break;
            }
        }
        else if (i < firstFading && group.fadeMode == LODFadeMode::Interpolate)
            record.lodFades[i] = LODFadeCode::kInterpolate;
    }
}

void LODGroupManager::TakeQualityValues(const QualityPushedValues& pushed)
{
    // An unchanged apply count means these values were already taken.
    if (pushed.applyCount == m_QualityApplyCount)
        return;
    m_QualityApplyCount = pushed.applyCount;
    m_LODBias = pushed.lodBias;
    // A negative level is raised to 0 before the cast; as unsigned it would become huge and
    // SelectLOD would find no level to start from.
    m_MaximumLODLevel = static_cast<uint32_t>(std::max(pushed.maximumLODLevel, 0));
}

void LODGroupManager::UpdateReferencePoint(uint32_t index, const Vector3f& worldPoint)
{
    if (index != 0 && index < m_SelectionRecords.size())
        m_SelectionRecords[index].worldReferencePoint = worldPoint;
}

const CameraLODState* LODGroupManager::FindCameraState(int32_t cameraInstanceID) const
{
    for (const CameraLODState* state : m_CameraStates)
        if (state->cameraInstanceID == cameraInstanceID)
            return state;
    return nullptr;
}

// mask and fade are both input and output: animated fades read the last call's values, so the
// caller must pass the same camera's entry each time.
void LODGroupManager::SelectLOD(const LODSelectionRecord& record, float distance, float step, uint8_t& mask,
                                float& fade) const
{
    const uint32_t start = m_MaximumLODLevel;
    // Beyond the largest switch distance, or with no level left from the maximum LOD level on, the
    // group is culled. A NaN distance fails the comparison and ends here too.
    if (!(record.lodCount > start && record.maxDistance > distance))
    {
        const uint32_t lastCode = record.lodCount > 0 ? record.lodFades[record.lodCount - 1] : 0;
        if (record.lodCount >= 1 && record.lodCount <= 7 && IsAnimated(lastCode))
        {
            // With three levels, the last bit is 4 and the culled bit 8. Mask 4 becomes 12 with
            // fade 1, and steps of 0.25 bring it to mask 8 and fade 0 four calls later.
            const uint8_t culled = static_cast<uint8_t>(1u << record.lodCount);
            const uint8_t lastBit = static_cast<uint8_t>(1u << (record.lodCount - 1));
            if (step <= 0.0f)
            {
                mask = culled;
                fade = 0.0f;
            }
            else if (mask == lastBit)
            {
                mask = static_cast<uint8_t>(lastBit | culled);
                fade = 1.0f;
            }
            else if (mask == (lastBit | culled))
            {
                fade -= step;
                if (fade <= 0.0f)
                {
                    mask = culled;
                    fade = 0.0f;
                }
            }
            else
            {
                // Already culled, or arriving from a level other than the last: there is no fade
                // to run.
                mask = culled;
                fade = 0.0f;
            }
            return;
        }
        mask = 0;
        fade = 0.0f;
        return;
    }
    uint32_t bit = 1u << std::min<uint32_t>(start, 7);
    for (uint32_t i = start; i < record.lodCount; ++i, bit = (bit << 1) & 0xFF)
    {
        const float levelDistance = record.lodDistances[i];
        // The first level whose switch distance lies beyond the object is the one drawn; exactly
        // at the distance, the next level takes over.
        if (!(levelDistance > distance))
            continue;
        const uint32_t code = record.lodFades[i];
        // The entry is a width only if it is nonzero, has a clear sign bit and reads as a positive
        // float; otherwise it is compared with the codes below.
        const float width = std::bit_cast<float>(code);
        if (code != 0 && (code & 0x80000000u) == 0 && width > 0.0f)
        {
            const float d = levelDistance - distance;
            if (d < width)
            {
                mask = static_cast<uint8_t>(bit | (bit << 1));
                // Falls from 1 where the transition starts to 0 at the switch distance. For a
                // level ending at 4 with width 1.333, distance 3 gives about 0.75, with this
                // level's bit and the next one's both set.
                fade = d / width;
            }
            else
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
        }
        else if (code == LODFadeCode::kInterpolate)
        {
            // The first level starts at the world size, the distance at which the height is 1.
            // With size 2 and a switch at 4, distance 3 gives (3 - 2) / (4 - 2) = 0.5.
            const float lower = i == 0 ? record.worldSize : record.lodDistances[i - 1];
            mask = static_cast<uint8_t>(bit);
            fade = std::max(distance - lower, 0.0f) / (levelDistance - lower);
        }
        else if (IsAnimated(code))
        {
            if (!AdvanceCrossFade(code, bit, step, mask, fade))
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
        }
        else
        {
            mask = static_cast<uint8_t>(bit);
            fade = 0.0f;
        }
        return;
    }
    // Reached when the largest distance belongs to a level before start, so none of the allowed
    // levels extends far enough.
    mask = 0;
    fade = 0.0f;
}

LODDataRecord LODGroupManager::CalculateLODs(int32_t cameraInstanceID, const LODViewParameters& view, float deltaTime,
                                             double now)
{
    CameraLODState* state = nullptr;
    for (CameraLODState* candidate : m_CameraStates)
        if (candidate->cameraInstanceID == cameraInstanceID)
            state = candidate;
    if (state == nullptr)
    {
        state = new CameraLODState();
        state->cameraInstanceID = cameraInstanceID;
        state->activeMasks.resize_initialized(m_SelectionRecords.size(), 0);
        state->fades.resize_initialized(m_SelectionRecords.size(), 0.0f);
        m_CameraStates.push_back(state);
    }
    const double since = now - state->lastUpdateTime;
    // A second call for the camera within a millisecond reuses the results, so animated fades do
    // not advance twice. A clock that went backwards counts as a new update.
    if (since < 0.0 || since > 0.001)
    {
        state->lastUpdateTime = now;
        const float term = view.isOrthographic ? view.orthoSize
                                               : std::tan(view.fieldOfView / 360.0f * 2.0f * 3.14159265358979f * 0.5f);
        // Scales distances to the measure of lodDistances. A field of view of 60 degrees with bias
        // 1 gives 2 * tan(30) = 1.155, so a switch distance of 4 is reached about 3.46 units away.
        // A larger bias shortens the distances and keeps finer levels longer.
        const float q = 2.0f * term / m_LODBias;
        const float step = deltaTime / m_CrossFadeDuration;
        state->fades[0] = 0.0f;
        for (size_t k = 1; k < m_SelectionRecords.size(); ++k)
        {
            const LODSelectionRecord& record = m_SelectionRecords[k];
            // An orthographic view does not shrink objects with distance, so q alone is used: size
            // 5 with bias 2 gives 5 for each group.
            float distance = q;
            if (!view.isOrthographic)
            {
                const Vector3f d = record.worldReferencePoint - view.cameraPosition;
                distance = std::sqrt(q * q * (d.x * d.x + d.y * d.y + d.z * d.z));
            }
            SelectLOD(record, distance, step, state->activeMasks[k], state->fades[k]);
        }
    }
    // Hands out pointers into the camera's arrays; adding a group may reallocate them, and
    // dropping the camera frees them.
    return LODDataRecord{state->activeMasks.data(), state->fades.data(), state->activeMasks.size()};
}

void LODGroupManager::RemoveStaleCameras(double now)
{
    for (size_t i = 0; i < m_CameraStates.size();)
    {
        // A camera idle for longer than a cross-fade has no fade worth continuing.
        if (static_cast<float>(now - m_CameraStates[i]->lastUpdateTime) > m_CrossFadeDuration)
        {
            delete m_CameraStates[i];
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
            // The last state was moved into this slot, so the same index is checked again.
            continue;
        }
        ++i;
    }
}

void LODGroupManager::RemoveCamera(int32_t cameraInstanceID)
{
    for (size_t i = 0; i < m_CameraStates.size(); ++i)
        if (m_CameraStates[i]->cameraInstanceID == cameraInstanceID)
        {
            delete m_CameraStates[i];
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
            return;
        }
}

void LODGroupManager::RegisterTransformSystems()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return;
    // A negative ID means not registered, which makes repeated calls harmless.
    if (m_PositionRotationSystem < 0)
        m_PositionRotationSystem = dispatch->RegisterSystem("kSystemLODGroupPositionRotation", kPositionRotationKinds);
    if (m_ScaleSystem < 0)
        m_ScaleSystem = dispatch->RegisterSystem("kSystemLODGroupScale", TransformChangeKind::kScaleChanged);
}

void LODGroupManager::UnregisterTransformSystems()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
    {
        // Without a dispatch there is nothing to unregister from; forgetting the IDs lets a later
        // RegisterTransformSystems start anew.
        m_PositionRotationSystem = -1;
        m_ScaleSystem = -1;
        return;
    }
    dispatch->UnregisterSystem(m_PositionRotationSystem);
    dispatch->UnregisterSystem(m_ScaleSystem);
}

// Both systems are switched together, which is why IsTransformInterested need only ask about one
// of them.
void LODGroupManager::SetTransformInterest(Transform& transform, bool interested)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_PositionRotationSystem < 0 || m_ScaleSystem < 0)
        return;
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    dispatch->SetSystemInterested(*access.hierarchy, access.index, m_PositionRotationSystem, interested);
    dispatch->SetSystemInterested(*access.hierarchy, access.index, m_ScaleSystem, interested);
}

bool LODGroupManager::IsTransformInterested(Transform& transform) const
{
    const TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_PositionRotationSystem < 0)
        return false;
    const TransformAccess access = transform.GetTransformAccess();
    return access.hierarchy != nullptr &&
           dispatch->IsSystemInterested(*access.hierarchy, access.index, m_PositionRotationSystem);
}

void LODGroupManager::ProcessTransformChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_PositionRotationSystem < 0 || m_ScaleSystem < 0)
        return;
    // One bit per system ID: IDs 3 and 4 give 8 | 16 = 24.
    const uint64_t systems = (uint64_t{1} << m_PositionRotationSystem) | (uint64_t{1} << m_ScaleSystem);
    if (!dispatch->HasPendingChanges(systems))
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // A transform that both moved and was scaled is reported in each pass; the second one
    // recomputes the whole record.
    for (const bool scaled : {false, true})
    {
        changed.clear();
        dispatch->GetAndClearChangedTransforms(scaled ? m_ScaleSystem : m_PositionRotationSystem, changed);
        // The changes have been taken from the dispatch by now, so without a callback they are
        // dropped rather than kept for later.
        if (m_TransformChanged == nullptr)
            continue;
        for (const TransformAccess& access : changed)
            if (Transform* transform = access.hierarchy->slotTransform[access.index])
                m_TransformChanged(*transform, scaled);
    }
}
