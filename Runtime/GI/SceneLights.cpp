/*
 * Keeps a set of light records converted by a replaceable request function, and uses the transform
 * change dispatch to learn which lights need converting again. Adding or changing a light only
 * marks its transform; UpdateChangedLights later collects the marked transforms, converts them in
 * one batch and accepts or drops each record by its mode. Removing a light takes its record out at
 * once. Changes to the set raise a dirty flag, and GetLights rebuilds the array and its hash only
 * then, so a changed light shows there only after an update has run.
 */
#include "Runtime/GI/SceneLights.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/GI/GIChangeHashes.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>

namespace
{
// Moves of the light's transform and changes of the light itself.
constexpr uint32_t kInterestKinds = TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
                                    TransformChangeKind::kScaleChanged | TransformChangeKind::kLightChanged;
constexpr uint8_t kModeRealtime = 0;
constexpr uint8_t kModeNotBaked = 3;

Transform* TransformOf(Light& light)
{
    return light.GetGameObjectPtr() != nullptr ? light.GetGameObject().QueryTransform() : nullptr;
}
} // namespace

// The id occupies the first four bytes of the record. Copying them avoids reading raw bytes
// through an int32_t pointer, which alignment and aliasing rules may forbid.
int32_t LightDataGI::GetInstanceID() const
{
    int32_t id = 0;
    std::memcpy(&id, bytes, sizeof(id));
    return id;
}

void LightDataGI::SetInstanceID(int32_t instanceID)
{
    std::memcpy(bytes, &instanceID, sizeof(instanceID));
}

Hash128 LightDataGI::GetRecordHash() const
{
    return GetLightRecordHash(*this);
}

SceneLights::SceneLights(const char* namePrefix, bool realtimeOnly)
    : m_Sorted(kMemGI), m_Array(kMemGI), m_Empty(kMemGI), m_RealtimeOnly(realtimeOnly)
{
    // A prefix of "Baked" registers as "Baked.m_TCSHandle". While the handle is below zero,
    // following, marking and updating lights do nothing.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        m_TCSHandle = dispatch->RegisterSystem(Format("%s.%s", namePrefix, "m_TCSHandle").c_str(), kInterestKinds);
}

SceneLights::~SceneLights()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(m_TCSHandle);
}

void SceneLights::SetRequestLights(RequestLightsFunction function)
{
    // Null brings back the conversion through scripts.
    m_RequestLights = function != nullptr ? function : &RequestLightsFromScripts;
}

// Interest is held per transform slot, so it is set through the hierarchy and index that the
// transform has at the time of the call.
void SceneLights::SetInterest(Light& light, bool interested)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Transform* transform = TransformOf(light);
    if (dispatch == nullptr || transform == nullptr || m_TCSHandle < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    dispatch->SetSystemInterested(*access.hierarchy, access.index, m_TCSHandle, interested);
}

void SceneLights::OnLightAdded(Light& light)
{
    // Interest has to come first: OnLightChanged ignores a transform this system does not follow,
    // so in the other order the new light would not be marked for conversion.
    SetInterest(light, true);
    OnLightChanged(light);
}

void SceneLights::OnLightRemoved(Light& light)
{
    SetInterest(light, false);
    Remove(light.GetInstanceID());
}

void SceneLights::OnLightChanged(Light& light)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Transform* transform = TransformOf(light);
    // A light on an inactive object is not marked, and a record it already has stays as it is.
    if (dispatch == nullptr || transform == nullptr || m_TCSHandle < 0 || !light.GetGameObject().IsActive())
        return;
    const TransformAccess access = transform->GetTransformAccess();
    TransformHierarchy& hierarchy = *access.hierarchy;
    if (!dispatch->IsSystemInterested(hierarchy, access.index, m_TCSHandle))
        return;
    // Every system following this transform for light changes hears of it, this one included.
    const uint64_t systems =
        dispatch->GetSystemsInterestedIn(TransformChangeKind::kLightChanged) & hierarchy.interestBits[access.index];
    // If systems 1 and 2 listen for light changes (binary 110) and this slot is followed by 0 and
    // 1 (binary 011), only bit 1 is raised. The slot and the hierarchy's summary get the same bits
    // before the hierarchy is queued.
    hierarchy.changedBits[access.index] |= systems;
    hierarchy.anyChanged |= systems;
    dispatch->QueueHierarchy(hierarchy);
}

// Realtime-only takes mode 0 and everything above 3; the other setting takes everything except 0
// and 3. So 1 and 2 belong to the second alone, 3 to neither, and 4 and above to both.
bool SceneLights::IsAccepted(uint8_t mode) const
{
    if (m_RealtimeOnly)
        return mode == kModeRealtime || mode > kModeNotBaked;
    return mode != kModeRealtime && mode != kModeNotBaked;
}

void SceneLights::Remove(int32_t instanceID)
{
    // Dropping an id that was not stored leaves the flag alone and costs no rebuild.
    if (m_Lights.erase(instanceID) != 0)
        m_Dirty = true;
}

void SceneLights::Accept(const LightDataGI& record)
{
    const auto [at, inserted] = m_Lights.try_emplace(record.GetInstanceID(), record);
    if (inserted)
    {
        m_Dirty = true;
        return;
    }
    // An equal hash counts as an unchanged record, so a light that was marked but converts to the
    // same data causes no rebuild.
    if (at->second.GetRecordHash() == record.GetRecordHash())
        return;
    at->second = record;
    m_Dirty = true;
}

void SceneLights::UpdateChangedLights()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_TCSHandle < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Fetching also clears the marks, so these changes will not be reported a second time; that is
    // why a failed conversion below has to mark the lights again.
    if (dispatch->GetAndClearChangedTransforms(m_TCSHandle, changed) == 0)
        return;
    dynamic_array<Light*> lights(kMemTempAlloc);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->slotTransform[access.index];
        // A transform without a light still gets a null entry, which keeps lights and records at
        // the same index as the changed transforms.
        lights.push_back(transform != nullptr && transform->GetGameObjectPtr() != nullptr
                             ? transform->GetGameObject().QueryComponent<Light>()
                             : nullptr);
    }
    dynamic_array<LightDataGI> records(lights.size(), kMemTempAlloc);
    // An entry that the conversion leaves alone then has defined contents, with an instance id of
    // 0.
    std::memset(records.data(), 0, records.size() * sizeof(LightDataGI));
    if (!m_RequestLights(lights.data(), lights.size(), records.data()))
    {
        // Converted again at the next update.
        for (Light* light : lights)
            if (light != nullptr)
                OnLightChanged(*light);
        // The stored records stay as they were until a conversion succeeds.
        return;
    }
    for (const LightDataGI& record : records)
    {
        // A light may have been accepted earlier and since switched to a mode this set does not
        // take, so a refusal also removes its stored record.
        if (IsAccepted(record.GetMode()))
            Accept(record);
        else
            Remove(record.GetInstanceID());
    }
}

// The returned reference leads to a member of this object, and a later call can refill the array
// behind it. Callers that need the old contents must copy them.
const dynamic_array<LightDataGI>& SceneLights::GetLights(Hash128& setHash, bool wantsLights)
{
    if (!wantsLights)
    {
        setHash = Hash128();
        return m_Empty;
    }
    if (m_Dirty)
    {
        ++m_Rebuilds;
        // Sorted by record hash; lights converting to the same record count once.
        m_Sorted.Clear();
        for (const auto& [id, record] : m_Lights)
            m_Sorted.Add(SortedRecord{record.GetRecordHash(), record});
        // The array takes the order of the sorted set, not that of the lights' ids, so the same
        // records give the same array whichever lights they came from.
        m_Array.clear();
        for (const SortedRecord& entry : m_Sorted)
            m_Array.push_back(entry.record);
        m_SetHash = m_Sorted.GetCombinedHash();
        // Zero is what "no lights wanted" answers: a set, even an empty one, never hashes to it.
        if (m_SetHash == Hash128())
            m_SetHash.halves[0] = m_SetHash.halves[1] = ~0ull;
        m_Dirty = false;
    }
    setHash = m_SetHash;
    return m_Array;
}

// Converts the whole batch or reports failure: false means that the script classes are not
// available or the script threw, and the records must then be ignored.
bool SceneLights::RequestLightsFromScripts(Light* const* lights, size_t count, LightDataGI* records)
{
    CoreScriptingClasses* classes = GetCoreScriptingClasses();
    ScriptingClassPtr lightClass = GetScriptingManagerPtr() != nullptr
                                       ? GetScriptingManager().GetScriptingClassForType(Light::GetTypeStatic())
                                       : nullptr;
    if (classes == nullptr || classes->lightmappingRequestLights == nullptr || lightClass == nullptr)
        return false;
    // The array has one element per light, nulls included, so that element i on the script side
    // goes with records[i].
    ScriptingArrayPtr array = ScriptingArrayNew(lightClass, sizeof(ScriptingObjectPtr), static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, static_cast<int32_t>(i),
                                lights[i] != nullptr ? GetOrCreateScriptingWrapper(lights[i]) : nullptr);
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QuarnEngine::Experimental::GlobalIllumination::LightmappingProxy::RequestLights(
        array, records, static_cast<int32_t>(count), &exception);
    // The script may have filled some records before it threw. Returning false keeps
    // UpdateChangedLights from taking any of them over.
    if (exception != nullptr)
    {
        ScriptingLogException(exception, 0, nullptr, true);
        return false;
    }
    return true;
}
