/*
 * Decides whether a job struct may be scheduled and gathers the offsets its runner needs.
 * ValidateJobStruct walks the fields and calls itself for nested structs, passing down the byte
 * offset and the access and deallocation marks gathered so far. Container fields first pass
 * through CollectContainer, which checks access before it records offsets. All levels append to
 * the same JobStructOffsets and the first error ends the walk, so after a failure the lists may be
 * partly filled and must not be used.
 */
#include "Runtime/ScriptJobs/JobStructValidation.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"

#include <cstring>

namespace JobStructValidationCpp
{
// The runtime's element kinds (ScriptingType.h) this validation distinguishes.
constexpr uint8_t kKindBoolean = 2;
// Upper end of the range, starting at kKindBoolean, that is treated as plain data. Int32 (8) falls
// inside it; pointers (15) and arrays (29) fall outside and need tests of their own.
constexpr uint8_t kKindDouble = 13;
constexpr uint8_t kKindInt32 = 8;
constexpr uint8_t kKindPointer = 15;
constexpr uint8_t kKindArray = 29;

bool HasFieldAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return attribute != nullptr && ScriptingFieldHasAttribute(field, attribute);
}

bool HasClassAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    return klass != nullptr && attribute != nullptr && ScriptingClassHasAttribute(klass, attribute);
}

bool IsSystemIntPtr(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetNamespace(klass), "System") == 0 &&
           std::strcmp(ScriptingClassGetName(klass), "IntPtr") == 0;
}

// Arrays are references even though the runtime's type record names their element class.
bool IsValueTypeField(uint8_t kind, ScriptingClassPtr klass)
{
    return kind != kKindArray && klass != nullptr && ScriptingClassIsValueType(klass);
}

// The format must contain exactly one "%s", as displayName is the only argument.
core::string Fill(const char* format, const char* displayName)
{
    return Format(format, displayName);
}

// The access rules of a container field, in order; "" when the container may be used as declared.
core::string CheckContainerAccess(const CoreScriptingClasses& classes, ScriptingFieldPtr field, int32_t access,
                                  int32_t containerKind, bool isParallelFor, const char* displayName)
{
    // The bits include those of enclosing fields, so a [ReadOnly] struct holding a [WriteOnly]
    // container fails here although neither field carries both marks.
    if ((access & kJobAccessReadOnly) != 0 && (access & kJobAccessWriteOnly) != 0)
        return Fill("%s can not be marked with both [ReadOnly] and [WriteOnly].", displayName);
    const int32_t writeKinds =
        containerKind & (kJobContainerAtomicWrite | kJobContainerMinMaxWrite | kJobContainerReadOnly);
    // Subtracting one and masking clears the lowest set bit. Atomic plus min-max is 3, and 3 & 2
    // leaves 2, an error; a single kind such as 4 leaves 0, and so does no kind at all.
    if ((writeKinds & (writeKinds - 1)) != 0) // more than one kind bit
        return core::string("NativeContainer can not be NativeContainerSupportsAtomicWrite and "
                            "NativeContainerSupportsMinMaxWriteRestriction at the same time");
    // A container that is only read, or whose field opts out of the safety restriction, needs no
    // check for parallel writing.
    if (HasFieldAttribute(field, classes.nativeDisableContainerSafetyRestrictionAttribute) ||
        (access & kJobAccessReadOnly) != 0 || (containerKind & kJobContainerReadOnly) != 0)
        return core::string();
    if ((containerKind & (kJobContainerAtomicWrite | kJobContainerMinMaxWrite)) != 0)
        return core::string();
    // Only containers with no declared way of parallel writing get this far. They are refused in
    // parallel-for jobs unless the field lifts the restriction; jobs that run once accept them.
    if (isParallelFor && !HasFieldAttribute(field, classes.nativeDisableParallelForRestrictionAttribute))
        return Fill("%s is not declared [ReadOnly] in a IJobParallelFor job. The container does not support parallel "
                    "writing. Please use a more suitable container type.",
                    displayName);
    return core::string();
}

// The container-specific steps of one field whose type carries [NativeContainer].
core::string CollectContainer(const CoreScriptingClasses& classes, ScriptingFieldPtr field,
                              ScriptingClassPtr containerClass, int32_t offset, int32_t access, bool freeAfterJob,
                              bool isParallelFor, const char* displayName, JobStructOffsets& offsets)
{
    int32_t containerKind = 0;
    if (HasClassAttribute(containerClass, classes.nativeContainerIsAtomicWriteOnlyAttribute))
        containerKind |= kJobContainerAtomicWrite;
    if (HasClassAttribute(containerClass, classes.nativeContainerSupportsMinMaxWriteRestrictionAttribute))
        containerKind |= kJobContainerMinMaxWrite;
    if (HasClassAttribute(containerClass, classes.nativeContainerIsReadOnlyAttribute))
        containerKind |= kJobContainerReadOnly;
    core::string error = CheckContainerAccess(classes, field, access, containerKind, isParallelFor, displayName);
    if (!error.empty())
        return error;

    // Records where the container itself starts, unlike the lists below, which record one of its
    // members.
    if (HasClassAttribute(containerClass, classes.nativeContainerSupportsDeferredConvertListToArray))
        offsets.lists[kJobOffsetsDeferredArrays].push_back(offset);
    if (HasClassAttribute(containerClass, classes.nativeContainerNeedsThreadIndexAttribute))
    {
        // The container's offset is the base of the search, so the result already counts from the
        // start of the job struct.
        const int32_t threadIndex = FindFieldOffsetByName(containerClass, offset, "m_ThreadIndex");
        if (threadIndex < 0)
            return Fill("%s uses [NativeContainerNeedsThreadIndex], but the native container type has no ThreadIndex "
                        "property.",
                        displayName);
        offsets.lists[kJobOffsetsThreadIndices].push_back(threadIndex);
    }
    // The mark may come from an enclosing struct, so every container nested in a marked struct
    // must support deallocation or the whole job type is refused.
    if (freeAfterJob)
    {
        if (!HasClassAttribute(containerClass, classes.nativeContainerSupportsDeallocateOnJobCompletionAttribute))
            return Fill("%s uses [DeallocateOnJobCompletion] but the native container does not support deallocation "
                        "of the memory from a job.",
                        displayName);
        const int32_t buffer = FindFieldOffsetByName(containerClass, offset, "m_Buffer");
        const int32_t label = FindFieldOffsetByName(containerClass, offset, "m_AllocatorLabel");
        if (buffer < 0 || label < 0)
            return Fill("%s uses the [DeallocateOnJobCompletion] but has no fields named m_Buffer, m_AllocatorLabel, "
                        "m_DisposeSentinel. This is an internal error in the container type, fields name must match "
                        "the required names.",
                        displayName);
        // Both are appended together, after both were found, so entry i of one list belongs to
        // entry i of the other.
        offsets.lists[kJobOffsetsDeallocateBuffers].push_back(buffer);
        offsets.lists[kJobOffsetsDeallocateLabels].push_back(label);
    }
    return core::string();
}
} // namespace JobStructValidationCpp

core::string ValidateJobStruct(ScriptingClassPtr type, bool isParallelFor, int32_t baseOffset,
                               bool freeAfterJobInherited, const char* displayName, JobStructOffsets& offsets,
                               int32_t inheritedAccess)
{
    using namespace JobStructValidationCpp;
    const CoreScriptingClasses& classes = *GetCoreScriptingClasses();
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(type, fields);
    for (ScriptingFieldPtr field : fields)
    {
        const bool isStatic = (ScriptingFieldGetFlags(field) & kScriptingFieldStatic) != 0;
        // Field offsets include the object header, which a struct's raw data lacks. If the header
        // is 16 bytes, a field reported at 24 lies at byte 8; a field reported at 20 inside a
        // struct based at 8 lies at 8 + 20 - 16 = 12. For static fields the result is never used.
        const int32_t offset = baseOffset + ScriptingFieldGetOffset(field) - kScriptingObjectHeaderSize;
        const bool freeAfterJob =
            freeAfterJobInherited || HasFieldAttribute(field, classes.deallocateOnJobCompletionAttribute);
        ScriptingTypePtr fieldType = ScriptingFieldGetType(field);
        const uint8_t kind = ScriptingTypeGetKind(fieldType);
        ScriptingClassPtr fieldClass = ScriptingTypeGetClass(fieldType);

        if (HasFieldAttribute(field, classes.nativeSetThreadIndexAttribute))
        {
            // The runner writes a 32-bit index into each copy of the struct, so only an instance
            // int can receive it.
            if (isStatic || kind != kKindInt32)
                return Fill("%s uses [NativeSetThreadIndex], but the field is not an instance int.", displayName);
            offsets.lists[kJobOffsetsThreadIndices].push_back(offset);
        }

        int32_t access = inheritedAccess;
        // A field declared readonly in script counts as [ReadOnly]. Bits are only added on the way
        // down, so a nested field cannot drop a mark of its enclosing field.
        if (HasFieldAttribute(field, classes.readOnlyAttribute) ||
            (ScriptingFieldGetFlags(field) & kScriptingFieldInitOnly) != 0)
            access |= kJobAccessReadOnly;
        if (HasFieldAttribute(field, classes.writeOnlyAttribute))
            access |= kJobAccessWriteOnly;

        // Plain data, pointers and enums need no further check, and static fields are not part of
        // the struct's copies, so even a static reference passes. Arrays are kept out of the enum
        // and IntPtr tests because their class is the element's: an enum array must reach the
        // reference check below.
        if ((kind >= kKindBoolean && kind <= kKindDouble) || isStatic || kind == kKindPointer ||
            (fieldClass != nullptr && kind != kKindArray && ScriptingClassIsEnum(fieldClass)) ||
            (kind != kKindArray && IsSystemIntPtr(fieldClass)))
            continue;

        const bool isValueType = IsValueTypeField(kind, fieldClass);
        // A container that passes is not finished: it goes on to the recursive call below, which
        // checks its own fields as well.
        if (isValueType && HasClassAttribute(fieldClass, classes.nativeContainerAttribute))
        {
            core::string error = CollectContainer(classes, field, fieldClass, offset, access, freeAfterJob,
                                                  isParallelFor, displayName, offsets);
            if (!error.empty())
                return error;
        }
        else if (!isValueType)
        {
            // The one kind of reference field accepted, as the runner clears it on schedule. Its
            // offset is recorded and its type is not examined.
            if (HasFieldAttribute(field, classes.nativeSetClassTypeToNullOnScheduleAttribute))
            {
                offsets.lists[kJobOffsetsClearedReferences].push_back(offset);
                continue;
            }
            // A field without a class also ends here, so the recursive call below always receives
            // a class.
            return Fill("%s is not a value type. Job structs may not contain any reference types.", displayName);
        }

        // The recursion ends because a struct cannot contain itself by value, and static fields,
        // which could have the enclosing type, were skipped above.
        core::string error =
            ValidateJobStruct(fieldClass, isParallelFor, offset, freeAfterJob, displayName, offsets, access);
        if (!error.empty())
            return error;
    }
    return core::string();
}

int32_t FindFieldOffsetByName(ScriptingClassPtr type, int32_t baseOffset, const char* name)
{
    using namespace JobStructValidationCpp;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(type, fields);
    for (ScriptingFieldPtr field : fields)
    {
        if ((ScriptingFieldGetFlags(field) & kScriptingFieldStatic) != 0)
            continue;
        const int32_t offset = baseOffset + ScriptingFieldGetOffset(field) - kScriptingObjectHeaderSize;
        // The name is compared before the type is looked at, so pointers and integers can match.
        // Fields are searched in order, so a match nested in an earlier field wins over a direct
        // field that comes later.
        if (std::strcmp(ScriptingFieldGetName(field), name) == 0)
            return offset;
        ScriptingTypePtr fieldType = ScriptingFieldGetType(field);
        const uint8_t kind = ScriptingTypeGetKind(fieldType);
        ScriptingClassPtr fieldClass = ScriptingTypeGetClass(fieldType);
        // Primitives must not be entered: the runtime's own Int32 struct holds an int field, so
        // the search would never end.
        if (!IsValueTypeField(kind, fieldClass) || ScriptingClassIsEnum(fieldClass) ||
            (kind >= kKindBoolean && kind <= kKindDouble) || IsSystemIntPtr(fieldClass))
            continue;
        const int32_t nested = FindFieldOffsetByName(fieldClass, offset, name);
        // Zero is a valid result, for example for the first member of a container at the start of
        // the job; only -1 means not found.
        if (nested >= 0)
            return nested;
    }
    return -1;
}
