// Engine code that serves the script API reports an index out of range: inside a native that script
// code called, the script caller gets System.IndexOutOfRangeException; anywhere else it is only logged,
// since no exception may unwind through engine code that no script called.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace IndexOutOfRangeRaiserTests
{
AnimationCurve* g_Curve = nullptr;

// A native as script code would call it: the curve's key by index.
float KeyTimeNative(int32_t index)
{
    return g_Curve->GetKey(index).time;
}

class IndexOutOfRangeRaiser : public testing::Test
{
protected:
    void SetUp() override
    {
        // As the scripting start-up does.
        InstallScriptingIndexOutOfRangeRaiser();
        AnimationCurve::Key keys[2];
        keys[0].time = 0.0f;
        keys[1].time = 1.0f;
        m_Curve.Assign(keys, 2);
        g_Curve = &m_Curve;
        ScriptRuntime::RuntimeAddInternalCall("Tests.Curve::KeyTime", reinterpret_cast<const void*>(&KeyTimeNative));
    }
    void TearDown() override { g_Curve = nullptr; }

    AnimationCurve m_Curve;
};

TEST_F(IndexOutOfRangeRaiser, CurveKeyOutOfRangeRaisesIntoTheScriptCallerOfANative)
{
    static ScriptRuntime::InternalCall<float(int32_t)> s_KeyTime("Tests.Curve::KeyTime(System.Int32)");
    EXPECT_EQ(s_KeyTime(1), 1.0f);
    LogCapture log;
    for (int32_t index : {2, -1})
    {
        SCOPED_TRACE(index);
        try
        {
            s_KeyTime(index);
            ADD_FAILURE() << "no exception";
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            EXPECT_TRUE(exception.Is<System::IndexOutOfRangeException>());
            EXPECT_EQ(exception.Get()->GetMessage()->ToUtf8(), "GetKey");
        }
        EXPECT_FALSE(ScriptRuntime::IsInNativeCall()) << "the unwinding closed the native's scope";
    }
    EXPECT_TRUE(log.GetEntries().empty()) << "a raised report is not logged as well";
}

TEST_F(IndexOutOfRangeRaiser, CurveKeyOutOfRangeIsOnlyLoggedInEngineCode)
{
    LogCapture log;
    const AnimationCurve::Key key = m_Curve.GetKey(5);
    EXPECT_EQ(key.time, AnimationCurve::Key().time);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "IndexOutOfRangeException: GetKey");
    EXPECT_EQ(entries[0].type, LogType::Error);
}
} // namespace IndexOutOfRangeRaiserTests
