#pragma once
// The stored form of an object reference and its translation. Without kTransferFileRelativeReferences
// the stored file index is the instance ID itself and the path ID is 0. With it, the pair (local
// file index, path ID) is translated through the persistent manager, which installs the hooks below
// when it starts; until then such references are stored and read as null, reported once.
//
// Threads: the hooks are installed on the main thread before loading threads exist; the
// translations run on whatever thread transfers.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

#include <cstdint>

class Object;
struct TypeRecord;

struct FileRelativeReferenceHooks
{
    // The pair under which the file being written stores the object; false stores null.
    bool (*toFileRelative)(int32_t instanceID, int32_t& fileIndex, int64_t& pathID) = nullptr;
    // The instance ID a stored pair of the file being read names (0 for none).
    int32_t (*toInstanceID)(int32_t fileIndex, int64_t pathID, bool loadingThread) = nullptr;
};

// Null uninstalls; the structure must outlive its installation.
void SetFileRelativeReferenceHooks(const FileRelativeReferenceHooks* hooks);
// The installed hooks (null when none), so that a tool can put its own in place for a while.
const FileRelativeReferenceHooks* GetFileRelativeReferenceHooks();

void FileRelativeReferenceFromInstanceID(int32_t instanceID, int32_t& fileID, int64_t& pathID);
int32_t InstanceIDFromFileRelativeReference(int32_t fileID, int64_t pathID, InstructionFlags flags);

// The common case (no file involved) inline: every reference of every object passes here.
inline void InstanceIDToStoredReference(int32_t instanceID, InstructionFlags flags, int32_t& fileID, int64_t& pathID)
{
    if ((flags & kTransferFileRelativeReferences) != 0)
        return FileRelativeReferenceFromInstanceID(instanceID, fileID, pathID);
    fileID = instanceID;
    pathID = 0;
}
inline int32_t StoredReferenceToInstanceID(int32_t fileID, int64_t pathID, InstructionFlags flags)
{
    if ((flags & kTransferFileRelativeReferences) != 0)
        return InstanceIDFromFileRelativeReference(fileID, pathID, flags);
    return fileID;
}

// The object a reference kept as a direct pointer names after reading: on the loading thread
// (kTransferLoadingThread) the live object or the one being loaded under that ID, otherwise the
// object as any dereference finds it (which may load it). Null when the ID is 0, names nothing, or
// names an object whose class is not `type` or derived from it.
Object* ResolveDirectReference(int32_t instanceID, InstructionFlags flags, const TypeRecord* type);
