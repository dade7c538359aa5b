// MonoBehaviour.print from script code: the same log entry as Debug.Log of the message.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Runtime/Logging/LogType.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace MonoBehaviourPrintTests
{
using ScriptRuntime::Ref;

// Each message is sent through MonoBehaviour::print and then through Debug::Log, with the captured
// log cleared in between, and the two entries must agree in text and mode.
class MonoBehaviourPrint : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(MonoBehaviourPrint, LogsWhatDebugLogLogsWhenGivenAnyMessage)
{
    struct Case
    {
        Ref<System::Object> message;
        const char* text;
    };
    // The default Ref is the edge case: a null message still gives exactly one entry, with the
    // text "Null". Box(42) shows that a value which is not a string is logged as its text.
    const Case cases[] = {
        {Ref<System::Object>(System::String::FromUtf8("bridge closed")), "bridge closed"},
        {ScriptRuntime::Box(42), "42"},
        {Ref<System::Object>(), "Null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_Log.Clear();
        QuarnEngine::MonoBehaviour::print(c.message);
        ASSERT_EQ(m_Log.GetEntries().size(), 1u);
        // Taken by value, because the Clear before the second call empties the list this entry
        // came from.
        const CapturedLogEntry printed = m_Log.GetEntries()[0];
        EXPECT_EQ(printed.message, c.text);
        EXPECT_EQ(printed.mode, kLogScriptingLog | kLogFromScriptBinding);
        EXPECT_EQ(printed.instanceID, 0);

        m_Log.Clear();
        QuarnEngine::Debug::Log(c.message);
        ASSERT_EQ(m_Log.GetEntries().size(), 1u);
        EXPECT_EQ(m_Log.GetEntries()[0].message, printed.message);
        EXPECT_EQ(m_Log.GetEntries()[0].mode, printed.mode);
    }
}
} // namespace MonoBehaviourPrintTests
