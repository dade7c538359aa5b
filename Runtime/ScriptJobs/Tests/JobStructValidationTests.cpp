/*
 * Runs ValidateJobStruct over the job structs of the test scripts and checks both of its results:
 * the error text, where empty means accepted, and the offset lists, one per kind of field.
 * Expected offsets are built with offsetof on the C++ structs, so the tests also require the
 * script classes to report the same field layout. There is no fixture, since validation is given a
 * class and makes no reflection record; the script runtime comes from the global test environment.
 */
#include "Runtime/ScriptJobs/JobStructValidation.h"

#include "Runtime/ScriptJobs/Tests/ScriptJobTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace ScriptJobTests
{
namespace
{
// Fixes the arguments these tests do not vary. The display name passed here is why the expected
// messages begin with JobProducer and not with the struct's name.
core::string Validate(ScriptingClassPtr type, bool isParallelFor, JobStructOffsets& offsets)
{
    return ValidateJobStruct(type, isParallelFor, 0, false, "JobProducer", offsets, 0);
}

// Copies one list into a vector so that a single EXPECT_EQ compares length, order and values, and
// prints both sides on a mismatch.
std::vector<int32_t> List(const JobStructOffsets& offsets, int index)
{
    return std::vector<int32_t>(offsets.lists[index].begin(), offsets.lists[index].end());
}

// Sums of offsetof are made in size_t and cast once here, which keeps the braced int32_t vectors
// below free of narrowing conversions.
int32_t Offset(size_t offset)
{
    return static_cast<int32_t>(offset);
}
} // namespace

// Each attribute rule, its failure text with the job's display name.
TEST(JobStructValidation, RejectsEachBrokenRuleWithItsMessage)
{
    struct Case
    {
        ScriptingClassPtr type;
        bool isParallelFor;
        const char* error;
    };
    // Each row breaks a rule that its text identifies. Only the last row sets isParallelFor, and
    // its struct is accepted without that flag in a later test, so the row isolates the parallel
    // writing rule.
    const Case cases[] = {
        {ScriptRuntime::ClassOf<StringJob>(), false,
         "JobProducer is not a value type. Job structs may not contain any reference types."},
        {ScriptRuntime::ClassOf<ArrayFieldJob>(), false,
         "JobProducer is not a value type. Job structs may not contain any reference types."},
        // Both access attributes fail before the container's two kinds would.
        {ScriptRuntime::ClassOf<ReadWriteJob>(), false,
         "JobProducer can not be marked with both [ReadOnly] and [WriteOnly]."},
        {ScriptRuntime::ClassOf<TwoKindsJob>(), false,
         "NativeContainer can not be NativeContainerSupportsAtomicWrite and "
         "NativeContainerSupportsMinMaxWriteRestriction at the same time"},
        {ScriptRuntime::ClassOf<LongThreadIndexJob>(), false,
         "JobProducer uses [NativeSetThreadIndex], but the field is not an instance int."},
        {ScriptRuntime::ClassOf<MissingThreadIndexJob>(), false,
         "JobProducer uses [NativeContainerNeedsThreadIndex], but the native container type has no ThreadIndex "
         "property."},
        {ScriptRuntime::ClassOf<NotFreeableJob>(), false,
         "JobProducer uses [DeallocateOnJobCompletion] but the native container does not support deallocation of "
         "the memory from a job."},
        {ScriptRuntime::ClassOf<MislabelledJob>(), false,
         "JobProducer uses the [DeallocateOnJobCompletion] but has no fields named m_Buffer, m_AllocatorLabel, "
         "m_DisposeSentinel. This is an internal error in the container type, fields name must match the required "
         "names."},
        {ScriptRuntime::ClassOf<ParallelWriterJob>(), true,
         "JobProducer is not declared [ReadOnly] in a IJobParallelFor job. The container does not support parallel "
         "writing. Please use a more suitable container type."},
    };
    for (const Case& c : cases)
    {
        // All rows share one assertion, so the trace adds the class name that tells which row
        // failed.
        SCOPED_TRACE(ScriptingClassGetName(c.type));
        JobStructOffsets offsets;
        EXPECT_STREQ(Validate(c.type, c.isParallelFor, offsets).c_str(), c.error);
    }
}

TEST(JobStructValidation, AcceptsContainersAParallelForJobMayWriteWhenDeclaredSo)
{
    JobStructOffsets offsets;
    // One refused field is enough to make the text non-empty, so this check covers all six fields
    // of ParallelReaderJob together.
    EXPECT_STREQ(Validate(ScriptRuntime::ClassOf<ParallelReaderJob>(), true, offsets).c_str(), "");
}

TEST(JobStructValidation, AcceptsAWrittenContainerWhenTheJobIsNotParallelFor)
{
    JobStructOffsets offsets;
    // This struct is refused in the table above with the flag set; here only the flag differs.
    EXPECT_STREQ(Validate(ScriptRuntime::ClassOf<ParallelWriterJob>(), false, offsets).c_str(), "");
}

TEST(JobStructValidation, CollectsEachOffsetListWhenTheJobHoldsEveryFieldKind)
{
    JobStructOffsets offsets;
    // A failed validation ends the test here, as the lists would then say nothing about the field
    // rules.
    ASSERT_STREQ(Validate(ScriptRuntime::ClassOf<FullJob>(), false, offsets).c_str(), "");

    // A nested container's fields sit at the outer field's offset plus their own.
    const int32_t perThreadIndex = Offset(offsetof(FullJob, perThread) + offsetof(TestPerThread, m_Header) +
                                          offsetof(TestThreadHeader, m_ThreadIndex));
    EXPECT_EQ(List(offsets, kJobOffsetsThreadIndices),
              (std::vector<int32_t>{Offset(offsetof(FullJob, threadIndex)), Offset(offsetof(FullJob, otherThreadIndex)),
                                    perThreadIndex}));
    // These entries are the offsets of the arrays themselves, not of their m_Buffer, and include
    // the one nested in inputs. The scratch array is also in the two deallocation lists, so one
    // field may feed several lists. TestPerThread lacks the deferred conversion attribute and is
    // absent.
    EXPECT_EQ(List(offsets, kJobOffsetsDeferredArrays),
              (std::vector<int32_t>{Offset(offsetof(FullJob, input)), Offset(offsetof(FullJob, output)),
                                    Offset(offsetof(FullJob, inputs) + offsetof(Inputs, m_Values)),
                                    Offset(offsetof(FullJob, scratch))}));
    EXPECT_EQ(List(offsets, kJobOffsetsDeallocateBuffers),
              (std::vector<int32_t>{Offset(offsetof(FullJob, scratch) + offsetof(TestArray, m_Buffer))}));
    EXPECT_EQ(List(offsets, kJobOffsetsDeallocateLabels),
              (std::vector<int32_t>{Offset(offsetof(FullJob, scratch) + offsetof(TestArray, m_AllocatorLabel))}));
    // The owner field is a reference, yet it passes because of its
    // NativeSetClassTypeToNullOnSchedule attribute; the unmarked string in StringJob is refused.
    EXPECT_EQ(List(offsets, kJobOffsetsClearedReferences), (std::vector<int32_t>{Offset(offsetof(FullJob, owner))}));
    // The remaining lists must be empty, which catches a field recorded under an additional, wrong
    // kind.
    for (int list = 0; list < kJobOffsetListCount; ++list)
    {
        if (list != kJobOffsetsDeferredArrays && list != kJobOffsetsDeallocateBuffers &&
            list != kJobOffsetsDeallocateLabels && list != kJobOffsetsClearedReferences &&
            list != kJobOffsetsThreadIndices)
        {
            EXPECT_TRUE(offsets.lists[list].empty()) << "list " << list;
        }
    }
}

TEST(JobStructValidation, FreesNestedContainersWhenTheEnclosingFieldIsFreedAfterTheJob)
{
    JobStructOffsets offsets;
    ASSERT_STREQ(Validate(ScriptRuntime::ClassOf<InheritedFreeJob>(), false, offsets).c_str(), "");
    // The attribute is on the outer inputs field, and the array inside it carries none. With
    // 8-byte pointers, and if SCRIPT_STRUCT adds no data, inputs starts at 8 and m_Values 8 bytes
    // into it, so m_Buffer is expected at 16 and m_AllocatorLabel at 16 + 12 = 28.
    const size_t values = offsetof(InheritedFreeJob, inputs) + offsetof(Inputs, m_Values);
    EXPECT_EQ(List(offsets, kJobOffsetsDeallocateBuffers),
              (std::vector<int32_t>{Offset(values + offsetof(TestArray, m_Buffer))}));
    EXPECT_EQ(List(offsets, kJobOffsetsDeallocateLabels),
              (std::vector<int32_t>{Offset(values + offsetof(TestArray, m_AllocatorLabel))}));
}

TEST(JobStructValidation, FindsFieldsDepthFirstThroughNestedValueTypes)
{
    ScriptingClassPtr perThread = ScriptRuntime::ClassOf<TestPerThread>();
    // The second argument is a base added to the result. With the same layout assumptions,
    // m_Header starts at 8 and m_ThreadIndex 4 bytes into it, so base 100 gives 112.
    EXPECT_EQ(FindFieldOffsetByName(perThread, 100, "m_ThreadIndex"),
              Offset(100 + offsetof(TestPerThread, m_Header) + offsetof(TestThreadHeader, m_ThreadIndex)));
    EXPECT_EQ(FindFieldOffsetByName(perThread, 0, "m_Buffer"), Offset(offsetof(TestPerThread, m_Buffer)));
    // An unknown name gives -1, because 0 is a possible offset for a first field.
    EXPECT_EQ(FindFieldOffsetByName(perThread, 0, "m_Missing"), -1);
}
} // namespace ScriptJobTests
