/*
 * Resolves manager objects in the data files by file ID and records them in the manager context's
 * table, which the loads and the shutdown share. The start-up load stops at the first slot that
 * fails its class check. The later load fills the slots picked by a mask without that check, then
 * loads the preload list's assets and finally the whole assets file. Shutdown walks the same table
 * downwards.
 */
#include "Runtime/GameCode/GameManagerLoading.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace GameManagerLoadingCpp
{
// Player settings, input, build settings, graphics settings, quality settings, runtime-initialise.
constexpr int32_t kStartupSlots[] = {kPlayerSettingsSlot,   kInputManagerSlot,     kBuildSettingsSlot,
                                     kGraphicsSettingsSlot, kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot};

// False also when the context holds no type for the slot, so a start-up slot without a registered
// class fails in the same way as a missing object.
bool HasSlotClass(const Object* object, int32_t slot)
{
    const TypeRecord* expected = GetManagerContext().m_ManagerTypes[slot];
    return object != nullptr && expected != nullptr && object->IsDerivedFrom(expected);
}
} // namespace GameManagerLoadingCpp

Object* FindGameManagerInFile(const char* path, int32_t slot)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr || path == nullptr)
        return nullptr;
    const int32_t instanceID = manager->GetInstanceIDFromPathAndFileID(path, static_cast<int64_t>(slot) + 1);
    return InstanceIDToObject(instanceID);
}

core::string LoadStartupGameManagers(const char* path)
{
    using namespace GameManagerLoadingCpp;
    for (int32_t slot : kStartupSlots)
    {
        Object* manager = FindGameManagerInFile(path, slot);
        // Stored before the class check, even when null, so the failure branch has to empty the
        // slot again.
        SetManagerInContext(slot, manager);
        if (!HasSlotClass(manager, slot))
        {
            // A typed accessor of the slot would misuse an object of another class.
            SetManagerInContext(slot, nullptr);
            // Slots filled by earlier rounds keep their managers; only the failing one is cleared.
            return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built "
                          "with mismatching\r\neditor and platform support versions.",
                          GetManagerClassName(slot), slot);
        }
    }
    return core::string();
}

core::string LoadGameManagerAssets(const char* path, const char* assetsPath, uint32_t slotMask)
{
    for (int32_t slot = 0; slot < kFirstLevelManagerSlot; ++slot)
    {
        // Bit n stands for slot n: a mask of 5 selects slots 0 and 2. A selected slot takes the
        // lookup's result even when that is null, replacing what it held.
        if ((slotMask & (1u << slot)) != 0 && GetManagerContext().m_ManagerTypes[slot] != nullptr)
            SetManagerInContext(slot, FindGameManagerInFile(path, slot));
    }

    PersistentManager* persistent = GetPersistentManagerPtr();
    Object* first = nullptr;
    // If either pointer is null, first stays null and the preload check below returns. That is why
    // persistent is used without another check afterwards.
    if (persistent != nullptr && assetsPath != nullptr)
        first = InstanceIDToObject(persistent->GetInstanceIDFromPathAndFileID(assetsPath, 1));
    PreloadData* preload = DynamicObjectCast<PreloadData>(first);
    if (preload == nullptr)
        return core::string("PreloadData is missing. It should always be there.");

    dynamic_array<int32_t> assets(kMemTempAlloc);
    for (const PPtr<Object>& asset : preload->GetAssets())
        assets.push_back(asset.GetInstanceID());
    persistent->LoadObjects(assets.data(), assets.size(), true);
    persistent->IntegrateAllThreadedObjects();
    // Runs after the listed assets have been loaded and integrated. The result is judged only
    // after the second integration, so objects that did load are integrated even when the load
    // reports failure.
    const int32_t result = persistent->LoadFileCompletelyThreaded(assetsPath, nullptr, nullptr, -1, 0);
    persistent->IntegrateAllThreadedObjects();
    if (result != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}

void DestroyGameManagers()
{
    for (int32_t slot = kManagerCount - 1; slot >= 1; --slot)
    {
        // The slot is read when its turn comes, so one that was emptied during an earlier destroy
        // is passed over.
        if (Object* manager = GetManagerPtrFromContext(slot))
        {
            DestroySingleObject(manager);
            // A manager that is no game manager does not clear its slot itself.
            SetManagerInContext(slot, nullptr);
        }
    }
}
