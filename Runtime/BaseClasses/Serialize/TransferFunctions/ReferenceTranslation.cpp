#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTranslation.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <atomic>

namespace ReferenceTranslationLocal
{
std::atomic<const FileRelativeReferenceHooks*> s_Hooks{nullptr};

void ReportMissingPersistentManager()
{
    ReportLogEntryOnce("File-relative object references need the persistent manager, which is not running: "
                       "the reference is treated as null",
                       kModeError);
}
} // namespace ReferenceTranslationLocal

void SetFileRelativeReferenceHooks(const FileRelativeReferenceHooks* hooks)
{
    ReferenceTranslationLocal::s_Hooks.store(hooks, std::memory_order_release);
}

const FileRelativeReferenceHooks* GetFileRelativeReferenceHooks()
{
    return ReferenceTranslationLocal::s_Hooks.load(std::memory_order_acquire);
}

void FileRelativeReferenceFromInstanceID(int32_t instanceID, int32_t& fileID, int64_t& pathID)
{
    fileID = 0;
    pathID = 0;
    if (instanceID == 0)
        return;
    const FileRelativeReferenceHooks* hooks = ReferenceTranslationLocal::s_Hooks.load(std::memory_order_acquire);
    if (hooks == nullptr || hooks->toFileRelative == nullptr)
    {
        ReferenceTranslationLocal::ReportMissingPersistentManager();
        return;
    }
    if (!hooks->toFileRelative(instanceID, fileID, pathID))
    {
        fileID = 0;
        pathID = 0;
    }
}

int32_t InstanceIDFromFileRelativeReference(int32_t fileID, int64_t pathID, InstructionFlags flags)
{
    if (fileID == 0 && pathID == 0)
        return 0;
    const FileRelativeReferenceHooks* hooks = ReferenceTranslationLocal::s_Hooks.load(std::memory_order_acquire);
    if (hooks == nullptr || hooks->toInstanceID == nullptr)
    {
        ReferenceTranslationLocal::ReportMissingPersistentManager();
        return 0;
    }
    return hooks->toInstanceID(fileID, pathID, (flags & kTransferLoadingThread) != 0);
}

Object* ResolveDirectReference(int32_t instanceID, InstructionFlags flags, const TypeRecord* type)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = (flags & kTransferLoadingThread) != 0 ? FindObjectOrObjectBeingLoaded(instanceID, true)
                                                           : InstanceIDToObject(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(type))
        return nullptr;
    return object;
}
