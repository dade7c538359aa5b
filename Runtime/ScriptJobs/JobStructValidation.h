#pragma once
// Validation of a script job struct before its first schedule: the job system refuses types it
// cannot run safely (reference fields, containers written in parallel, misplaced attributes) and
// collects the field offsets the job runner patches in every copy of the struct. Attributes are
// matched by the classes of the core script class table; a class that is missing matches nothing.
// Main thread (the scheduling thread), attached to the script runtime.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The job runner's offset lists. Offsets are bytes from the start of the job struct's data.
constexpr int kJobOffsetListCount = 20;
enum JobOffsetListIndex : int32_t
{
    kJobOffsetsDeferredArrays = 7,     // containers whose pointer may still address a list header
    kJobOffsetsDeallocateBuffers = 9,  // the m_Buffer field of containers freed after the job
    kJobOffsetsDeallocateLabels = 10,  // the matching m_AllocatorLabel field
    kJobOffsetsClearedReferences = 18, // reference fields cleared on schedule
    kJobOffsetsThreadIndices = 19,     // 32-bit fields that receive the executing thread's index
};

// Access to a container, as attributes declare it (bits, combined with an enclosing field's).
enum JobFieldAccess : int32_t
{
    kJobAccessWriteOnly = 1,
    kJobAccessReadOnly = 2,
};

// Kinds of native containers, from the attributes on the container type.
enum JobContainerKind : int32_t
{
    kJobContainerAtomicWrite = 1,
    kJobContainerMinMaxWrite = 2,
    kJobContainerReadOnly = 4,
};

struct JobStructOffsets
{
    dynamic_array<int32_t> lists[kJobOffsetListCount];
};

// Checks the fields of type (recursively through value-type fields) and appends their offsets.
// baseOffset: where type's data starts in the job struct; freeAfterJobInherited and inheritedAccess
// come from the enclosing field. Returns "" or the error, every "%s" filled with displayName.
core::string ValidateJobStruct(ScriptingClassPtr type, bool isParallelFor, int32_t baseOffset,
                               bool freeAfterJobInherited, const char* displayName, JobStructOffsets& offsets,
                               int32_t inheritedAccess);

// Depth-first search of type's instance fields and its nested value-type fields (enums excluded) for
// a field of that name: its offset (as ValidateJobStruct counts), or -1.
int32_t FindFieldOffsetByName(ScriptingClassPtr type, int32_t baseOffset, const char* name);
