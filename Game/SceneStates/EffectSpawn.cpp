/*
 * Creates copies of effect prefabs through PoolExtensions when an animation event asks for them.
 * SpawnEffects picks the matching records and calls Spawn on them, which chooses the place and
 * reports through keep whether the copy belongs in the spawned list. That list is the caller's:
 * ClearSpawned later destroys what it holds, so the same list has to be passed to both.
 */
#include "Game/SceneStates/EffectSpawn.h"

#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
namespace EffectSpawnCpp
{
using Ostrevan::PoolExtensions;

Ref<QuarnEngine::GameObject> Copy(Ref<QuarnEngine::GameObject> prefab, Ref<QuarnEngine::Transform> parent,
                                  QuarnEngine::Vector3 position, PoolExtensions::OptionalRotation rotation)
{
    return PoolExtensions::Instantiate(prefab, parent, PoolExtensions::OptionalVector::Of(position), rotation, {},
                                       Ref<System::String>(), PoolExtensions::kActivateLikePrefab);
}
} // namespace EffectSpawnCpp

Ref<QuarnEngine::GameObject> EffectSpawn::Spawn(Ref<QuarnEngine::Transform> owner, bool& keep)
{
    using namespace EffectSpawnCpp;
    // Set before the lookup, so a missing target does not change whether the copy is kept.
    keep = !System::String::IsNullOrEmpty(path.Get());
    if (!keep)
        return Copy(prefab, {}, offset, {});
    Ref<QuarnEngine::Transform> target = owner->Find(path);
    if (!target)
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8("Effect \"" + (eventName ? eventName->ToUtf8() : "") +
                                                                "\": no target at \"" + path->ToUtf8() + "\" below " +
                                                                owner->get_name()->ToUtf8()));
        return Copy(prefab, {}, offset, {});
    }
    if (attachToTarget)
        return Copy(prefab, target, offset, {});
    // The offset is added along the world axes and is not turned with the target: a target at (1,
    // 0, 0) and an offset of (0, 2, 0) give (1, 2, 0).
    return Copy(prefab, {}, target->get_position() + offset,
                useTargetRotation ? PoolExtensions::OptionalRotation::Of(target->get_rotation())
                                  : PoolExtensions::OptionalRotation{});
}

void EffectSpawn::SpawnEffects(Ref<QuarnEngine::Transform> owner, Ref<System::Array<EffectSpawn>> effects,
                               Ref<System::String> eventName,
                               Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawned)
{
    const int32_t count = effects ? effects->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<EffectSpawn> record = (*effects)[i];
        if (!record || !System::String::Equals(record->eventName.Get(), eventName.Get()))
            continue;
        bool keep = false;
        Ref<QuarnEngine::GameObject> made = record->Spawn(owner, keep);
        // Without a list the effect is still spawned, but ClearSpawned cannot reach it.
        if (keep && spawned)
            spawned->Add(made);
    }
}

void EffectSpawn::ClearSpawned(Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> spawned)
{
    if (!spawned)
        return;
    for (int32_t i = 0; i < spawned->Count(); ++i)
        if (Ref<QuarnEngine::GameObject> made = (*spawned)[i]; made)
            QuarnEngine::Object::Destroy(made);
    // Clearing leaves nothing for a second call to destroy again.
    spawned->Clear();
}
} // namespace Brenvik
