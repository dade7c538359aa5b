// The main-thread half of the external forces: which wind sources and force fields act on a system
// this update, each copied into one source record with its pulse frozen and its field's parameter
// block counted, the vector field's samples refreshed when its texture reference changed.
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IWindManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Input/TimeManager.h"

namespace ExternalForcesGatherCpp
{
// While this is null SlotOf finds no slot, IsLive fails, and no force field contributes; wind
// isn't affected.
ParticleForceFieldParametersSlot s_ParametersSlot = nullptr;

constexpr uint32_t kLayerBits = 32;

bool InMask(uint32_t mask, const GameObject& gameObject)
{
    // The remainder keeps the shift below the mask's 32 bits: layer 5 tests the value 32.
    return (mask & (1u << (gameObject.GetLayer() % kLayerBits))) != 0;
}

// The block's samples: mip 0 of the texture its reference names, or none.
void RefreshVectorField(ParticleForceFieldParameters& block)
{
    // Recorded before the early returns, so a reference that names no usable texture isn't looked
    // up again until it changes. The sizes and samples are emptied ahead of those returns too,
    // which then leave no stale field behind.
    block.cachedVectorFieldId = block.vectorField;
    block.vectorFieldSamples.resize_uninitialized(0);
    block.vectorFieldWidth = 0;
    block.vectorFieldHeight = 0;
    block.vectorFieldDepth = 0;
    if (block.vectorField == 0)
        return;
    Texture3D* texture = DynamicObjectCast<Texture3D>(InstanceIDToObject(block.vectorField));
    if (texture == nullptr)
        return;
    const int32_t width = texture->GetDataWidth();
    const int32_t height = texture->GetDataHeight();
    const int32_t depth = texture->GetElementCount();
    const uint32_t count = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * static_cast<uint32_t>(depth);
    // Zero vectors where the texture keeps no pixels (GetPixels reports that itself).
    block.vectorFieldSamples.resize_initialized(count, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    if (count != 0)
        texture->GetPixels(block.vectorFieldSamples.data(), 0);
    block.vectorFieldWidth = width;
    block.vectorFieldHeight = height;
    block.vectorFieldDepth = depth;
}

ParticleForceFieldParameters** SlotOf(Component& field)
{
    // The result points at the field's own block pointer, which lets AddForceFieldSource swap in
    // another block.
    return s_ParametersSlot != nullptr ? s_ParametersSlot(field) : nullptr;
}

// A force field that may act: with a game object, active in the hierarchy, enabled.
bool IsLive(Component& field)
{
    GameObject* gameObject = field.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && field.GetEnabled() && SlotOf(field) != nullptr;
}

void AddForceFieldSource(Component& field, dynamic_array<ExternalForceSource>& sources)
{
    ParticleForceFieldParameters** slot = SlotOf(field);
    if (slot == nullptr || *slot == nullptr)
        return;
    ParticleForceFieldParameters* block = *slot;
    if (block->cachedVectorFieldId != block->vectorField)
    {
        // The refresh writes into the block, while source records gathered earlier may still hold
        // it. Making it unique first leaves their samples alone, and the slot must then take the
        // new pointer.
        block = ParticleForceFieldParameters::MakeUnique(block);
        *slot = block;
        RefreshVectorField(*block);
    }
    ExternalForceSource source;
    // Relies on IsLive having checked the game object; without a transform the record keeps its
    // default matrix.
    Transform* transform = field.GetGameObjectPtr()->QueryComponent<Transform>();
    if (transform != nullptr)
        source.localToWorld = transform->GetLocalToWorldMatrix();
    source.kind = static_cast<int16_t>(block->shape);
    source.parameters = block;
    // This count belongs to the record, and keeps the block alive until whoever uses up the
    // records gives it back.
    block->Retain();
    sources.push_back(source);
}

Component* ResolveForceField(int32_t instanceID)
{
    // Components of other kinds can come back from here; the IsLive test in the caller rejects one
    // that has no slot.
    if (instanceID == 0)
        return nullptr;
    return DynamicObjectCast<Component>(InstanceIDToObject(instanceID));
}
} // namespace ExternalForcesGatherCpp

void SetParticleForceFieldParametersSlot(ParticleForceFieldParametersSlot slot)
{
    ExternalForcesGatherCpp::s_ParametersSlot = slot;
}

void ExternalForcesModule::GatherSources(dynamic_array<ExternalForceSource>& sources, float& forceTime) const
{
    using namespace ExternalForcesGatherCpp;
    IWindManager* wind = GetWindManager();
    const TimeManager* time = GetTimeManagerIfExists();
    // Wind pulses and the caller share this one time, which is 0 without a time manager.
    forceTime = time != nullptr ? static_cast<float>(time->GetTimeSinceSceneLoad()) : 0.0f;
    // Reserves for the list alone; wind and mask matches may still grow the array. Records are
    // appended to whatever it already holds.
    if (sources.capacity() < influenceList.size())
        sources.reserve(influenceList.size());
    const uint32_t mask = influenceMask.m_Bits;
    const auto filter = static_cast<ExternalForcesInfluence>(influenceFilter);
    // An empty mask matches nothing, so both searches are skipped.
    if (filter != ExternalForcesInfluence::List && mask != 0)
    {
        const size_t windCount = wind != nullptr ? wind->GetSourceCount() : 0;
        for (size_t i = 0; i < windCount; ++i)
        {
            const WindSource* w = wind->GetSource(i);
            if (w == nullptr || (w->GetLayerMask() & mask) == 0 || !w->IsActive())
                continue;
            ExternalForceSource source;
            source.localToWorld = w->GetMatrix();
            source.kind = ExternalForceSource::kWind;
            source.windMode = static_cast<int16_t>(w->GetMode());
            source.windRadius = w->GetRadius();
            const float frequency = w->GetPulseFrequency();
            const float magnitude = w->GetPulseMagnitude();
            // The pulse is worked out once here, so the strength is constant for whatever uses
            // this record.
            source.windStrength = PulsedWindStrength(w->GetMainStrength(), magnitude, frequency, forceTime);
            sources.push_back(source);
        }
        // The null tests come first because InMask and IsLive take references.
        if (const dynamic_array<Component*>* fields = GetForceFieldManager())
            for (Component* field : *fields)
                if (field != nullptr && field->GetGameObjectPtr() != nullptr &&
                    InMask(mask, *field->GetGameObjectPtr()) && IsLive(*field))
                    AddForceFieldSource(*field, sources);
    }
    if (filter == ExternalForcesInfluence::LayerMask)
        return;
    // Each listed field once, in the order of its first entry, so that results repeat.
    core::hash_set<Component*> taken(kMemTempAlloc);
    for (const ParticleForceFieldReference& reference : influenceList)
    {
        Component* field = ResolveForceField(reference.instanceID);
        if (field == nullptr || !IsLive(*field))
            continue;
        // A field inside the mask belongs to the search above, so taking it again would count its
        // force twice. With an empty mask this test passes nothing over.
        if (filter == ExternalForcesInfluence::LayerMaskAndList && InMask(mask, *field->GetGameObjectPtr()))
            continue;
        // A list of A, B, A gives A, B.
        if (taken.insert(field).second)
            AddForceFieldSource(*field, sources);
    }
}
