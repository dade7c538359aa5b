#pragma once
// The attributes that job structs and native containers carry, "Quarn.Collections" and
// "Quarn.Collections.LowLevel.Unsafe". They hold no data: the job system finds them by class when it
// validates a job struct before its first schedule (what a job reads, writes, frees or receives).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Quarn::Collections
{
// A container field whose memory is freed when the job completes.
class DeallocateOnJobCompletionAttribute : public System::Attribute
{
    SCRIPT_CLASS(DeallocateOnJobCompletionAttribute, System::Attribute)
};

// A container that a parallel-for job may write outside its own index range.
class NativeDisableParallelForRestrictionAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeDisableParallelForRestrictionAttribute, System::Attribute)
};

class ReadOnlyAttribute : public System::Attribute
{
    SCRIPT_CLASS(ReadOnlyAttribute, System::Attribute)
};

class WriteOnlyAttribute : public System::Attribute
{
    SCRIPT_CLASS(WriteOnlyAttribute, System::Attribute)
};
} // namespace Quarn::Collections

namespace Quarn::Collections::LowLevel::Unsafe
{
// On a struct: the struct is a native container (its buffer lives in native memory).
class NativeContainerAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeContainerAttribute, System::Attribute)
};

class NativeContainerIsAtomicWriteOnlyAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeContainerIsAtomicWriteOnlyAttribute, System::Attribute)
};

class NativeContainerIsReadOnlyAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeContainerIsReadOnlyAttribute, System::Attribute)
};

// The container has an int field m_ThreadIndex that receives the executing thread's index.
class NativeContainerNeedsThreadIndexAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeContainerNeedsThreadIndexAttribute, System::Attribute)
};

// The container has the fields m_Buffer and m_AllocatorLabel that a job frees after it ran.
class NativeContainerSupportsDeallocateOnJobCompletionAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeContainerSupportsDeallocateOnJobCompletionAttribute, System::Attribute)
};

// The container's pointer may still address a list header when the job is scheduled; the job runner
// replaces it by the list's buffer and length.
class NativeContainerSupportsDeferredConvertListToArray : public System::Attribute
{
    SCRIPT_CLASS(NativeContainerSupportsDeferredConvertListToArray, System::Attribute)
};

class NativeContainerSupportsMinMaxWriteRestrictionAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeContainerSupportsMinMaxWriteRestrictionAttribute, System::Attribute)
};

class NativeDisableContainerSafetyRestrictionAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeDisableContainerSafetyRestrictionAttribute, System::Attribute)
};

// A reference-type field of a job struct that the scheduler clears in the job's copy.
class NativeSetClassTypeToNullOnScheduleAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeSetClassTypeToNullOnScheduleAttribute, System::Attribute)
};

// An int field of a job struct that receives the executing thread's index.
class NativeSetThreadIndexAttribute : public System::Attribute
{
    SCRIPT_CLASS(NativeSetThreadIndexAttribute, System::Attribute)
};
} // namespace Quarn::Collections::LowLevel::Unsafe
