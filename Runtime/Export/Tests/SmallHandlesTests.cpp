// The small value types and handles of the script API: Vector3Int, BootConfigHandle and the playable
// frame and handle records.
#include "ScriptAPI/Core/Playables/PlayableRecords.h"
#include "ScriptAPI/Core/SmallHandles.h"
#include "ScriptAPI/Core/Vector3Int.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace SmallHandlesTests
{
using QuarnEngine::BootConfigHandle;
using QuarnEngine::Playables::PlayableFrameData;
using QuarnEngine::Playables::PlayableHandleRef;

// Wrap must refuse a null pointer by throwing. The flag turns true only for an ArgumentException,
// so a silent return and a managed exception of another class both fail the same expectation.
TEST(BootConfigHandle, RaisesArgumentExceptionWhenGivenAZeroPointer)
{
    bool raised = false;
    try
    {
        BootConfigHandle::Wrap(nullptr);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        raised = exception.Is<System::ArgumentException>();
    }
    EXPECT_TRUE(raised);

    int native = 0;
    auto handle = BootConfigHandle::Wrap(&native);
    EXPECT_EQ(handle->GetNativePointer(), &native);
    // The pointer is the first field, where natives read it.
    EXPECT_EQ(ScriptRuntime::ClassOf<BootConfigHandle>()->FindField("m_Ptr")->GetOffset(), 16);
    // Runs the deferred releases while `native`, which the handle points to, is still in scope.
    ScriptRuntime::DrainDeferredReleases();
}

TEST(PlayableFrameData, AccessorsReadTheirBytesWhenNativeCodeFilledThem)
{
    struct Case
    {
        int32_t flags;
        int32_t evaluationKind;
        bool flagBit2;
    };
    // Bit 0 selects the evaluation kind (set gives 0, clear gives 1) and bit 2 is read on its own.
    // Flags 5 is 4 + 1, so the kind is 0 and flagBit2 is true; flags 2 sets neither bit, so the
    // kind is 1 and flagBit2 is false.
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {4, 1, true}, {5, 0, true}, {2, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        PlayableFrameData data{};
        data.m_Flags = c.flags;
        // Both 0.25 and 2 are exact in binary, so the accessors can be compared with plain
        // equality.
        data.m_TimeStep = 0.25;
        data.m_Rate = 2.0f;
        EXPECT_EQ(data.get_evaluationKind(), c.evaluationKind);
        EXPECT_EQ(data.get_flagBit2(), c.flagBit2);
        EXPECT_EQ(data.get_timeStep(), 0.25f);
        EXPECT_EQ(data.get_rate(), 2.0f);
    }
    auto* frameClass = ScriptRuntime::ClassOf<PlayableFrameData>();
    // A boxed value has 16 bytes in front of its fields, so m_Rate at 36 in the struct is reported
    // at 52 and m_Output at 64.
    EXPECT_EQ(frameClass->FindField("m_Rate")->GetOffset(), 16 + 36); // boxed offsets
    EXPECT_EQ(frameClass->FindField("m_Output")->GetOffset(), 16 + 48);

    PlayableHandleRef handle;
    int native = 0;
    handle.Ctor(&native, 7);
    EXPECT_EQ(handle.m_Handle, &native);
    EXPECT_EQ(handle.m_Version, 7u);
    EXPECT_EQ(PlayableHandleRef::get_Null().m_Handle, nullptr);

    QuarnEngine::Vector3Int cell;
    cell.Ctor(1, -2, 3);
    // Only y may change: -2 becomes 5 while x and z keep what Ctor gave them.
    cell.set_y(5);
    EXPECT_EQ(cell.get_x(), 1);
    EXPECT_EQ(cell.get_y(), 5);
    EXPECT_EQ(cell.get_z(), 3);
}
} // namespace SmallHandlesTests
