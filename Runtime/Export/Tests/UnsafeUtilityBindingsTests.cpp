// The unsafe-memory and list natives through their script-side callers: memory freed by allocator
// kind (a native array's Dispose among them), value sizes and blittability of script types, list
// backing arrays without copies, and the string builder copied into an existing string. The binary's environment starts the runtime with
// the core module and registers every binding.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/AttributeSupportTypes.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Collections/NativeArray.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/UnsafeUtility.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace UnsafeUtilityBindingsTests
{
using Quarn::Collections::Allocator;
using Quarn::Collections::NativeArray;
using Quarn::Collections::LowLevel::Unsafe::UnsafeUtility;
using QuarnEngine::NoAllocHelpers;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;
using IntList = System::Collections::Generic::List<int32_t>;

// True only if the body raises a managed exception of the given type. No exception, or a managed
// one of another type, gives false; a C++ exception of any other kind passes through to the test
// framework.
template <class Exception, class Body> bool Raises(Body body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return exception.Is<Exception>();
    }
    return false;
}

class UnsafeUtilityTest : public testing::Test
{
protected:
    // Runs after each test, so that releases still pending from one test are not carried into the
    // next.
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }
};

TEST_F(UnsafeUtilityTest, FreeReleasesOnlyTheOwningAllocatorsMemory)
{
    // Persistent and job-temporary blocks are freed under their own labels (a wrong label would be
    // reported by the memory manager); temporary and unowned kinds leave the block alone.
    UnsafeUtility::Free(QUARN_MALLOC(kMemNativeArray, 64), Allocator::Persistent);
    UnsafeUtility::Free(QUARN_MALLOC(kMemTempJobAlloc, 64), Allocator::TempJob);
    void* kept = QUARN_MALLOC(kMemNativeArray, 64);
    // Neither call may touch the block: it is released once, by the matching free below, and an
    // earlier release would make that a double free.
    UnsafeUtility::Free(kept, Allocator::Temp);
    UnsafeUtility::Free(kept, Allocator::None);
    QUARN_FREE(kMemNativeArray, kept);

    LogCapture log;
    // The address is no real block, so the call has to answer this kind with a log message and
    // leave the pointer unread.
    UnsafeUtility::Free(reinterpret_cast<void*>(0x10), Allocator::AudioKernel);
    EXPECT_TRUE(log.HasEntryContaining("DSPGraph module is no longer loaded"));
}

TEST_F(UnsafeUtilityTest, ANativeArrayFreesItsBlockAtDisposeOnlyWhenItsAllocatorOwnsIt)
{
    struct Case
    {
        // owns says whether Dispose is expected to free the block. Where it is false, the test
        // stays the owner and frees the block itself.
        Allocator allocator;
        MemLabelId label; // the block's label, which the allocator's free must match
        bool owns;
    };
    // A block freed under another label than it was made with is reported by the memory manager, and
    // one left unfreed by the leak check.
    const Case cases[] = {{Allocator::Persistent, kMemNativeArray, true},
                          {Allocator::TempJob, kMemTempJobAlloc, true},
                          {Allocator::None, kMemNativeArray, false},
                          {Allocator::Temp, kMemTempJobAlloc, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "allocator=" << static_cast<int32_t>(c.allocator));
        void* block = QUARN_MALLOC(c.label, 4 * sizeof(int32_t));
        // The array works directly on the block and makes no copy, which is why the label chosen
        // above has to suit the allocator named here.
        NativeArray<int32_t> array = NativeArray<int32_t>::ConvertExistingDataToNativeArray(block, 4, c.allocator);
        // Index 3 is the last of the four elements; the rows that refuse Dispose read it back
        // afterwards.
        array.set_Item(3, 7);
        if (c.owns)
        {
            array.Dispose();
            EXPECT_FALSE(array.get_IsCreated());
            EXPECT_EQ(array.get_Length(), 0);
            // Disposing sets the length to 0, so even index 0 is now out of range and the freed
            // block cannot be read through the array.
            EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { array.get_Item(0); }));
            // Disposed once: the block is no longer the array's to free.
            EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { array.Dispose(); }));
        }
        else
        {
            EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { array.Dispose(); }));
            // A refused Dispose changes nothing: the array still counts as created and its element
            // is still readable.
            EXPECT_TRUE(array.get_IsCreated());
            EXPECT_EQ(array.get_Item(3), 7);
            QUARN_FREE(c.label, block);
        }
    }
}

TEST_F(UnsafeUtilityTest, ANativeArrayNeverCreatedRefusesDispose)
{
    // Never attached to a block, so Dispose has nothing to free and raises instead of passing
    // silently.
    NativeArray<int32_t> array;
    EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { array.Dispose(); }));
    // A null buffer under an owning allocator owns nothing either.
    NativeArray<int32_t> empty = NativeArray<int32_t>::ConvertExistingDataToNativeArray(nullptr, 0, Allocator::Persistent);
    EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { empty.Dispose(); }));
}
TEST_F(UnsafeUtilityTest, SizesAndBlittabilityComeFromTheRuntimesClasses)
{
    EXPECT_EQ(UnsafeUtility::SizeOf(TypeOf<int32_t>()), 4);
    EXPECT_EQ(UnsafeUtility::SizeOf(TypeOf<double>()), 8);
    // Three floats of 4 bytes with no padding.
    EXPECT_EQ(UnsafeUtility::SizeOf(TypeOf<QuarnEngine::Vector3>()), 12);
    EXPECT_TRUE(UnsafeUtility::IsBlittable(TypeOf<QuarnEngine::Vector3>()));
    // A class is never blittable, whatever its fields.
    EXPECT_FALSE(UnsafeUtility::IsBlittable(TypeOf<System::String>()));
    // A null type raises; it is not answered with false.
    EXPECT_TRUE(Raises<System::NullReferenceException>([] { UnsafeUtility::IsBlittable(Ref<System::Type>()); }));

    // A blittable type has no reason to give, so the text is empty rather than null; the test
    // reads it without a null check.
    EXPECT_EQ(UnsafeUtility::GetReasonForTypeNonBlittable(TypeOf<QuarnEngine::Vector3>(), SCRIPT_STR("v"))->ToUtf8(),
              "");
    // The second argument is the name under which the reason speaks of the value, hence "s is" in
    // the text.
    EXPECT_NE(
        UnsafeUtility::GetReasonForTypeNonBlittable(TypeOf<System::String>(), SCRIPT_STR("s"))->ToUtf8().find("s is"),
        std::string::npos);
}

TEST_F(UnsafeUtilityTest, ListHelpersReachTheBackingArrayAndSetOnlyTheCount)
{
    // A capacity of 4 with two items keeps count and capacity apart, so the checks below can tell
    // which of them a helper uses.
    Ref<IntList> list = ScriptRuntime::New<IntList>(4);
    list->Add(7);
    list->Add(8);
    // The backing array, capacity long, not a copy.
    Ref<System::Array<int32_t>> items = NoAllocHelpers::ExtractArrayFromList(list.Get());
    ASSERT_FALSE(items.IsNull());
    EXPECT_EQ(items->Length(), 4);
    (*items)[0] = 70;
    // The write through the array shows up in the list, so both use the same storage.
    EXPECT_EQ((*list)[0], 70);
    EXPECT_TRUE(NoAllocHelpers::ExtractArrayFromList<int32_t>(nullptr).IsNull());

    // Growing to 4 makes the two slots that were never added count as items. Only the count moves,
    // so a caller has to fill such slots itself.
    NoAllocHelpers::ResizeList(list.Get(), 4);
    EXPECT_EQ(list->Count(), 4);
    NoAllocHelpers::ResizeList(list.Get(), 1);
    EXPECT_EQ(list->Count(), 1);
    // Shrinking clears nothing: the 8 at index 1 is still in the array although the list now ends
    // after index 0.
    EXPECT_EQ((*items)[1], 8) << "elements beyond the count stay";
    EXPECT_EQ(NoAllocHelpers::SafeLength(list.Get()), 1);
    EXPECT_EQ(NoAllocHelpers::SafeLength<int32_t>(nullptr), 0);

    // The limit is the capacity, 4. Asking for 5 raises, because resizing never allocates a larger
    // array.
    EXPECT_TRUE(Raises<System::ArgumentException>([&] { NoAllocHelpers::ResizeList(list.Get(), 5); }));
    EXPECT_TRUE(Raises<System::ArgumentException>([&] { NoAllocHelpers::ResizeList(list.Get(), -1); }));
    // Resizing a null list is an error, whereas SafeLength reads null as length 0 and
    // ExtractArrayFromList returns a null array.
    EXPECT_TRUE(Raises<System::ArgumentNullException>([] { NoAllocHelpers::ResizeList<int32_t>(nullptr, 0); }));
}

TEST_F(UnsafeUtilityTest, CopyToStringWritesEveryChunkInOrderIntoAStringOfTheSameLength)
{
    // The small capacity of 2 is filled by "ab", so the later pieces need further chunks. With a
    // single chunk the test could not show that the order of chunks is kept.
    Ref<System::Text::StringBuilder> builder = ScriptRuntime::New<System::Text::StringBuilder>(2);
    builder->AppendUtf16(u"ab");
    builder->AppendUtf16(u"cde");
    builder->AppendUtf16(u"fghijk");
    ASSERT_NE(builder->GetChunkPrevious(), nullptr) << "the text spans chunks";
    // Eleven dots for 2 + 3 + 6 characters. The copy overwrites this very object, so anyone else
    // holding the string would see its text change.
    Ref<System::String> target = System::String::FromUtf8("...........");
    QuarnEngine::UnsafeExtensions::CopyToString(builder, target);
    EXPECT_EQ(target->ToUtf8(), "abcdefghijk");

    Ref<System::String> shorter = System::String::FromUtf8("..");
    EXPECT_TRUE(
        Raises<System::ArgumentException>([&] { QuarnEngine::UnsafeExtensions::CopyToString(builder, shorter); }));
    // The length is checked before anything is written, so the refused target keeps its two dots.
    EXPECT_EQ(shorter->ToUtf8(), "..");
    // Both lengths are 0 and therefore match; the call has to return without raising.
    QuarnEngine::UnsafeExtensions::CopyToString(ScriptRuntime::New<System::Text::StringBuilder>(),
                                                System::String::Empty());
}

TEST_F(UnsafeUtilityTest, FixedCultureFormattingIgnoresTheProcessLocale)
{
    Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(2);
    (*args)[0] = ScriptRuntime::Box(1.25f);
    (*args)[1] = ScriptRuntime::Box(-3.5);
    // 1.25 is held exactly, so one decimal is a true tie, and it rounds away from zero to 1.3. The
    // second value has no format and shows its plain digits. The decimal sign is a point.
    EXPECT_EQ(QuarnEngine::FixedCultureFormat::FormatWithFixedCulture(SCRIPT_STR("({0:F1}, {1})"), args)->ToUtf8(),
              "(1.3, -3.5)");
}

TEST_F(UnsafeUtilityTest, CheckedBindingAttributeTextsRefuseNullAndEmpty)
{
    using QuarnEngine::Bindings::BindingMethodAttribute;
    // Null and empty are told apart: null raises ArgumentNullException here, while the empty text
    // below raises ArgumentException.
    EXPECT_TRUE(Raises<System::ArgumentNullException>(
        [] { ScriptRuntime::New<QuarnEngine::Bindings::BindingHeaderAttribute>(Ref<System::String>()); }));
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [] { ScriptRuntime::New<QuarnEngine::Bindings::BindingNameAttribute>(System::String::Empty()); }));
    // Being a free function comes with the attribute's type; the true passed here is what makes it
    // report itself as thread-safe.
    Ref<QuarnEngine::Bindings::BindingFreeFunctionAttribute> freeFunction =
        ScriptRuntime::New<QuarnEngine::Bindings::BindingFreeFunctionAttribute>(
            SCRIPT_STR("Coroutine::CleanupCoroutineGC"), true);
    EXPECT_TRUE(freeFunction->get_IsFreeFunction());
    EXPECT_TRUE(freeFunction->get_IsThreadSafe());
    EXPECT_TRUE(ScriptRuntime::New<QuarnEngine::Bindings::BindingThrowsAttribute>()->get_ThrowsException());
    // The constructor takes the bare name, and the declaration puts "class" before it.
    EXPECT_EQ(ScriptRuntime::New<QuarnEngine::Bindings::BindingClassAttribute>(SCRIPT_STR("AABB"))
                  ->get_Declaration()
                  ->ToUtf8(),
              "class AABB");
}
} // namespace UnsafeUtilityBindingsTests

namespace UnsafeUtilityBindingsTests
{
// Returns the array without its element type in the C++ type, so that arrays of different elements
// fit in one table.
template <class T> Ref<ScriptRuntime::ArrayObject> ArrayOf(int32_t length)
{
    return Ref<ScriptRuntime::ArrayObject>(System::Array<T>::New(length)->Object());
}

// An array is judged by its element type, whatever its length; the reason names the element type.
TEST_F(UnsafeUtilityTest, ArrayBlittabilityAndItsReasonFollowTheElementType)
{
    using QuarnEngine::Scripting::APIUpdating::MovedFromAttributeData;
    struct Case
    {
        const char* what;
        Ref<ScriptRuntime::ArrayObject> array;
        bool blittable;
        const char* reasonStart; // "" for none
    };
    // Booleans and characters count as blittable here, unlike under the usual .NET marshalling
    // rules. The empty array shows that no element is needed to judge the type.
    const Case cases[] = {
        {"vectors", ArrayOf<QuarnEngine::Vector3>(3), true, ""},
        {"empty ints", ArrayOf<int32_t>(0), true, ""},
        {"booleans", ArrayOf<bool>(2), true, ""},
        {"characters", ArrayOf<char16_t>(2), true, ""},
        {"strings", ArrayOf<System::String>(2), false, "String is a reference type (System.String)"},
        // A struct holding references: each reference field gives its own reason, in field order.
        {"records", ArrayOf<MovedFromAttributeData>(1), false, "MovedFromAttributeData.className is a reference type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnsafeUtility::IsArrayBlittable(c.array), c.blittable);
        const std::string reason = UnsafeUtility::GetReasonForArrayNonBlittable(c.array)->ToUtf8();
        // rfind with position 0 tests for a prefix. An empty prefix matches any text, which is why
        // the blittable rows also compare the whole reason below.
        EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << reason;
        if (c.blittable)
        {
            EXPECT_EQ(reason, "");
        }
    }
    // Index 5 is the "records" row and has to follow it if rows are added or moved. Finding the
    // second field's name shows that the reasons do not stop at the first reference field.
    const std::string records = UnsafeUtility::GetReasonForArrayNonBlittable(cases[5].array)->ToUtf8();
    EXPECT_NE(records.find("MovedFromAttributeData.assemblyName"), std::string::npos) << records;
    // As with a null type, a null array raises in both calls instead of counting as blittable or
    // giving an empty reason.
    EXPECT_TRUE(Raises<System::NullReferenceException>(
        [] { UnsafeUtility::IsArrayBlittable(Ref<ScriptRuntime::ArrayObject>()); }));
    EXPECT_TRUE(Raises<System::NullReferenceException>(
        [] { UnsafeUtility::GetReasonForArrayNonBlittable(Ref<ScriptRuntime::ArrayObject>()); }));
}
} // namespace UnsafeUtilityBindingsTests
