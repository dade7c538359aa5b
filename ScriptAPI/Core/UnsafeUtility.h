#pragma once
// Low-level script-side entry points over the unsafe-memory, job and list natives: freeing native
// memory per allocator, the layout of script types, starting queued jobs, describing job types, and
// reaching a list's backing array without a copy. Any thread unless a member says otherwise.
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

struct JobReflectionData;

namespace Quarn::Collections
{
// Who owns a block of native memory handed to script code.
enum class Allocator : int32_t
{
    Invalid = 0,
    None = 1,
    Temp = 2,
    TempJob = 3,
    Persistent = 4,
    AudioKernel = 5,
};
} // namespace Quarn::Collections

namespace Quarn::Jobs::LowLevel::Unsafe
{
enum class JobType : int32_t
{
    Single = 0,
    ParallelFor = 1,
};
} // namespace Quarn::Jobs::LowLevel::Unsafe

SCRIPT_ENUM(Quarn::Collections::Allocator)
SCRIPT_ENUM(Quarn::Jobs::LowLevel::Unsafe::JobType)

namespace Quarn::Collections::LowLevel::Unsafe
{
class UnsafeUtility final : public System::Object
{
    SCRIPT_CLASS(UnsafeUtility, System::Object)

public:
    // Frees memory of the persistent and job-temporary allocators, and audio-kernel memory of the audio
    // job running on this thread (InvalidOperationException for any other); other kinds are left alone.
    static void Free(void* memory, Allocator allocator);
    // The size of a value of the type (a reference type: its fields' size).
    static int32_t SizeOf(ScriptRuntime::Ref<System::Type> type);
    // A null type raises NullReferenceException; a reference type is never blittable.
    static bool IsBlittable(ScriptRuntime::Ref<System::Type> type);
    // Whether the array's elements can be copied as bytes; a null array raises NullReferenceException.
    static bool IsArrayBlittable(ScriptRuntime::Ref<ScriptRuntime::ArrayObject> arr);
    // Why the array's elements cannot be copied as bytes, named by the element type's name ("" when
    // they can); a null array raises NullReferenceException.
    static ScriptRuntime::Ref<System::String> GetReasonForArrayNonBlittable(ScriptRuntime::Ref<ScriptRuntime::ArrayObject> arr);
    // Why the type cannot be copied as bytes, naming where it occurs ("" when it can).
    static ScriptRuntime::Ref<System::String> GetReasonForTypeNonBlittable(ScriptRuntime::Ref<System::Type> type,
                                                                          ScriptRuntime::Ref<System::String> name);
};
} // namespace Quarn::Collections::LowLevel::Unsafe

namespace Quarn::Jobs
{
class JobHandle final : public System::Object
{
    SCRIPT_CLASS(JobHandle, System::Object)

public:
    // Hands the queued jobs to the worker threads. Main thread.
    static void ScheduleBatchedJobs();
};
} // namespace Quarn::Jobs

namespace Quarn::Jobs::LowLevel::Unsafe
{
class JobsUtility final : public System::Object
{
    SCRIPT_CLASS(JobsUtility, System::Object)

public:
    // The job system's record of a job type; raises InvalidOperationException when it refuses the type.
    static void* CreateJobReflectionData(ScriptRuntime::Ref<System::Type> wrapperJobType,
                                         ScriptRuntime::Ref<System::Type> userJobType, JobType jobType,
                                         ScriptRuntime::Ref<System::Object> managedJobFunction0,
                                         ScriptRuntime::Ref<System::Object> managedJobFunction1,
                                         ScriptRuntime::Ref<System::Object> managedJobFunction2);
    // The same type as wrapper and user job type.
    static void* CreateJobReflectionData(ScriptRuntime::Ref<System::Type> type, JobType jobType,
                                         ScriptRuntime::Ref<System::Object> managedJobFunction0,
                                         ScriptRuntime::Ref<System::Object> managedJobFunction1,
                                         ScriptRuntime::Ref<System::Object> managedJobFunction2);
};
} // namespace Quarn::Jobs::LowLevel::Unsafe

namespace QuarnEngine
{
// Lists handed to the engine without copying: engine setters take the backing array and the count.
// The members are generic, so they are C++ templates (not registered).
class NoAllocHelpers final : public System::Object
{
    SCRIPT_CLASS(NoAllocHelpers, System::Object)

public:
    // A null list raises ArgumentNullException; a size below 0 or above the capacity ArgumentException.
    template <class T> static void ResizeList(System::Collections::Generic::List<T>* list, int32_t size)
    {
        if (list == nullptr)
            ScriptRuntime::ThrowArgumentNull("list");
        if (size < 0 || size > list->Capacity())
            ScriptRuntime::ThrowArgument("list.Capacity < size", "size");
        if (size != list->Count())
            InternalResizeList(list, size);
    }
    template <class T> static int32_t SafeLength(const System::Collections::Generic::List<T>* list)
    {
        return list != nullptr ? list->Count() : 0;
    }
    // The backing array (its length is the capacity, not the count); null for a null list.
    template <class T>
    static ScriptRuntime::Ref<System::Array<T>> ExtractArrayFromList(System::Collections::Generic::List<T>* list)
    {
        return ScriptRuntime::Ref<System::Array<T>>(
            reinterpret_cast<System::Array<T>*>(ExtractArrayObjectFromList(list)));
    }

    SCRIPT_HIDDEN static System::Object* ExtractArrayObjectFromList(System::Object* list);
    SCRIPT_HIDDEN static void InternalResizeList(System::Object* list, int32_t size);
};

// The composite formatting that the engine's value types use for their text: the invariant culture,
// never the device's.
class FixedCultureFormat final : public System::Object
{
    SCRIPT_CLASS(FixedCultureFormat, System::Object)

public:
    static ScriptRuntime::Ref<System::String> FormatWithFixedCulture(ScriptRuntime::Ref<System::String> format,
                                                                    ScriptRuntime::Ref<System::Array<System::Object>> args);
};

// Reuses a string per length in place of allocating one per build of the text.
class UnsafeExtensions final : public System::Object
{
    SCRIPT_CLASS(UnsafeExtensions, System::Object)

public:
    // Writes the builder's characters over target's, which must have the builder's length
    // (ArgumentException otherwise). Any thread.
    static void CopyToString(ScriptRuntime::Ref<System::Text::StringBuilder> builder,
                             ScriptRuntime::Ref<System::String> target);
};
} // namespace QuarnEngine
