/*
 * Gives script code its entry points to the engine's memory, type layout, job and list natives,
 * and does the rest here: null checks, the explanation of why a type is not blittable, and the
 * copy of a builder into a string. The native bindings are declared once at the top and shared by
 * the classes below, which turn references into raw pointers and enums into 32-bit integers before
 * each call.
 */
#include "ScriptAPI/Core/UnsafeUtility.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <cstring>
#include <string>
#include <vector>

namespace UnsafeUtilityCpp
{
using ScriptRuntime::InternalCall;
// In each binding the template argument gives the C++ signature and the text names the native with
// its parameter types; both must describe the same function.
InternalCall<ScriptBindingTypes::Quarn_Collections_LowLevel_Unsafe_UnsafeUtility__Free>
    s_Free("Quarn.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Quarn.Collections.Allocator)");
InternalCall<ScriptBindingTypes::Quarn_Collections_LowLevel_Unsafe_UnsafeUtility__SizeOf>
    s_SizeOf("Quarn.Collections.LowLevel.Unsafe.UnsafeUtility::SizeOf(System.Type)");
InternalCall<ScriptBindingTypes::Quarn_Collections_LowLevel_Unsafe_UnsafeUtility__IsBlittable>
    s_IsBlittable("Quarn.Collections.LowLevel.Unsafe.UnsafeUtility::IsBlittable(System.Type)");
InternalCall<ScriptBindingTypes::Quarn_Jobs_JobHandle__ScheduleBatchedJobs>
    s_ScheduleBatchedJobs("Quarn.Jobs.JobHandle::ScheduleBatchedJobs()");
InternalCall<ScriptBindingTypes::Quarn_Jobs_LowLevel_Unsafe_JobsUtility__CreateJobReflectionData>
    s_CreateJobReflectionData("Quarn.Jobs.LowLevel.Unsafe.JobsUtility::CreateJobReflectionData(System.Type,System.Type,"
                              "Quarn.Jobs.LowLevel.Unsafe.JobType,System.Object,System.Object,System.Object)");
InternalCall<ScriptBindingTypes::QuarnEngine_NoAllocHelpers__ExtractArrayFromList>
    s_ExtractArrayFromList("QuarnEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)");
InternalCall<ScriptBindingTypes::QuarnEngine_NoAllocHelpers__Internal_ResizeList>
    s_ResizeList("QuarnEngine.NoAllocHelpers::Internal_ResizeList(System.Object,System.Int32)");

// Null reads as empty text, so a null name only leaves its part of a reason blank.
std::string Utf8(const System::String* text)
{
    return text != nullptr ? text->ToUtf8() : std::string();
}
} // namespace UnsafeUtilityCpp

namespace Quarn::Collections::LowLevel::Unsafe
{
using ScriptRuntime::Ref;

void UnsafeUtility::Free(void* memory, Allocator allocator)
{
    UnsafeUtilityCpp::s_Free(memory, static_cast<int32_t>(allocator));
}

int32_t UnsafeUtility::SizeOf(Ref<System::Type> type)
{
    return UnsafeUtilityCpp::s_SizeOf(type.Get());
}

bool UnsafeUtility::IsBlittable(Ref<System::Type> type)
{
    if (type.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Reference types are answered here and never reach the native; GetReasonForTypeNonBlittable
    // makes the same test first, so the two agree.
    if (!type->GetRuntimeClass()->IsValueType())
        return false;
    return UnsafeUtilityCpp::s_IsBlittable(type.Get());
}

namespace
{
Ref<System::Type> ElementTypeOf(const Ref<ScriptRuntime::ArrayObject>& arr)
{
    if (arr.IsNull())
        ScriptRuntime::ThrowNullReference();
    return Ref<System::Type>(arr->GetElementClass()->GetSystemType());
}
} // namespace

bool UnsafeUtility::IsArrayBlittable(Ref<ScriptRuntime::ArrayObject> arr)
{
    return IsBlittable(ElementTypeOf(arr));
}

Ref<System::String> UnsafeUtility::GetReasonForArrayNonBlittable(Ref<ScriptRuntime::ArrayObject> arr)
{
    // The element type's short name starts the path that the reasons extend field by field.
    Ref<System::Type> elementType = ElementTypeOf(arr);
    return GetReasonForTypeNonBlittable(elementType,
                                        System::String::FromUtf8(elementType->GetRuntimeClass()->GetName()));
}

// Works depth first, with name as the path so far. For a struct Item whose field data is a struct
// holding a string label, the calls get "Item", "Item.data" and "Item.data.label"; the last
// returns the sentence and the outer ones pass it up. The recursion ends because a reference type
// returns at once and a value type cannot contain itself as an instance field.
Ref<System::String> UnsafeUtility::GetReasonForTypeNonBlittable(Ref<System::Type> type, Ref<System::String> name)
{
    using UnsafeUtilityCpp::Utf8;
    if (type.IsNull())
        ScriptRuntime::ThrowNullReference();
    ScriptRuntime::Class* cls = type->GetRuntimeClass();
    const std::string typeName = cls->GetFullName();
    if (!cls->IsValueType())
        return System::String::FromUtf8(Utf8(name.Get()) + " is a reference type (" + typeName +
                                        "), which cannot be copied as bytes.\n");
    // The reason must agree with IsBlittable: in this runtime bool and char have the same size on both
    // sides, so no value type is unfit by its kind alone, only by what its fields hold.
    if (cls->IsBlittable())
        return System::String::FromUtf8("");
    std::string reasons;
    for (ScriptRuntime::Field* field : cls->GetFields())
    {
        // Static fields are not part of a value's bytes, and one may have the struct's own type,
        // which would make the recursion endless.
        if (field->IsStatic())
            continue;
        ScriptRuntime::Class* fieldClass = field->GetType()->GetClass();
        // Only fields that fail add text; a field type without a class is passed over.
        if (fieldClass == nullptr || fieldClass->IsBlittable())
            continue;
        Ref<System::String> place = System::String::FromUtf8(Utf8(name.Get()) + "." + field->GetName());
        Ref<System::String> inner = GetReasonForTypeNonBlittable(Ref<System::Type>(fieldClass->GetSystemType()), place);
        reasons += Utf8(inner.Get());
    }
    // Each reason ends with a line break, so several failing fields give one line each.
    return System::String::FromUtf8(reasons);
}
} // namespace Quarn::Collections::LowLevel::Unsafe

namespace Quarn::Jobs
{
void JobHandle::ScheduleBatchedJobs()
{
    UnsafeUtilityCpp::s_ScheduleBatchedJobs();
}
} // namespace Quarn::Jobs

namespace Quarn::Jobs::LowLevel::Unsafe
{
using ScriptRuntime::Ref;

void* JobsUtility::CreateJobReflectionData(Ref<System::Type> wrapperJobType, Ref<System::Type> userJobType,
                                           JobType jobType, Ref<System::Object> managedJobFunction0,
                                           Ref<System::Object> managedJobFunction1,
                                           Ref<System::Object> managedJobFunction2)
{
    return UnsafeUtilityCpp::s_CreateJobReflectionData(wrapperJobType.Get(), userJobType.Get(),
                                                       static_cast<int32_t>(jobType), managedJobFunction0.Get(),
                                                       managedJobFunction1.Get(), managedJobFunction2.Get());
}

void* JobsUtility::CreateJobReflectionData(Ref<System::Type> type, JobType jobType,
                                           Ref<System::Object> managedJobFunction0,
                                           Ref<System::Object> managedJobFunction1,
                                           Ref<System::Object> managedJobFunction2)
{
    // One type stands for both wrapper and user job.
    return CreateJobReflectionData(type, type, jobType, managedJobFunction0, managedJobFunction1, managedJobFunction2);
}
} // namespace Quarn::Jobs::LowLevel::Unsafe

namespace QuarnEngine
{
using ScriptRuntime::Ref;

System::Object* NoAllocHelpers::ExtractArrayObjectFromList(System::Object* list)
{
    // The result is untyped; ExtractArrayFromList in the header casts it to the array of the
    // list's element type.
    return UnsafeUtilityCpp::s_ExtractArrayFromList(list);
}

void NoAllocHelpers::InternalResizeList(System::Object* list, int32_t size)
{
    // Nothing is checked here: ResizeList in the header has already rejected a null list or a size
    // outside 0 to the capacity, and skips the call when the size is unchanged. A direct caller
    // must keep to the same range.
    UnsafeUtilityCpp::s_ResizeList(list, size);
}

Ref<System::String> FixedCultureFormat::FormatWithFixedCulture(Ref<System::String> format,
                                                               Ref<System::Array<System::Object>> args)
{
    return ScriptRuntime::FormatComposite(format.Get(), args.Get());
}

// Overwrites the string object itself, so everyone holding target sees the new text. It should not
// be a string whose content others rely on, such as a key in a hash table.
void UnsafeExtensions::CopyToString(Ref<System::Text::StringBuilder> builder, Ref<System::String> target)
{
    // The only bounds check for the copies below: the chunk lengths add up to the builder's
    // length, so equal lengths keep every write inside target.
    if (target->GetLength() != builder->get_Length())
        ScriptRuntime::ThrowArgument("The string's length (" + std::to_string(target->GetLength()) +
                                     ") differs from the builder's length (" + std::to_string(builder->get_Length()) +
                                     ")");
    if (target->GetLength() == 0)
        return;
    // The chunks link backwards from the last; they are collected, then copied first to last.
    thread_local std::vector<System::Text::StringBuilder*> t_Chunks;
    // The vector is kept per thread, so its storage is reused by later calls.
    t_Chunks.clear();
    // The builder is itself the last chunk. For "abc" followed by "de" the vector holds "de",
    // "abc"; the loop below runs from its end and writes "abc" at offset 0, then "de" at offset 3.
    for (System::Text::StringBuilder* chunk = builder.Get(); chunk != nullptr; chunk = chunk->GetChunkPrevious())
        t_Chunks.push_back(chunk);
    char16_t* out = const_cast<char16_t*>(target->GetChars());
    size_t offset = 0;
    // The index is unsigned, so it is tested before it is decremented; a test for i >= 0 would
    // never end the loop.
    for (size_t i = t_Chunks.size(); i-- > 0;)
    {
        const int32_t length = t_Chunks[i]->GetChunkLength();
        if (length <= 0)
            continue;
        // The chunk's length, not its array's, sets the size, as the array may have unused room;
        // memcpy counts bytes, so 3 characters are 6 bytes.
        std::memcpy(out + offset, t_Chunks[i]->GetChunkChars()->Data(), static_cast<size_t>(length) * sizeof(char16_t));
        offset += static_cast<size_t>(length);
    }
    // Leaves no pointers to the builder's chunks behind once the call is over.
    t_Chunks.clear();
}
} // namespace QuarnEngine
