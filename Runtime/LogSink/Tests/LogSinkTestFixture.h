#pragma once
// Shared by the log sink tests: records console texts and delivered entries, and puts the
// stack-trace settings and provider back as they were, so tests may change them freely.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Logging/LogEntry.h"
#include "Runtime/LogSink/StackTraceLogType.h"
#include "Runtime/LogSink/StackTraceProvider.h"

#include <gtest/gtest.h>

class LogSink : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kLogTypeCount; ++i)
        {
            m_SavedKinds[i] = GetStackTraceLogType(static_cast<LogType>(i));
            m_SavedForced[i] = GetForcedStackTraceLogType(static_cast<LogType>(i));
        }
        m_SavedProvider = GetStackTraceProvider();
        SetStackTraceProvider(nullptr);
    }

    void TearDown() override
    {
        for (int i = 0; i < kLogTypeCount; ++i)
        {
            LogType type = static_cast<LogType>(i);
            ForceStackTraceLogType(type, kStackTraceLogTypeNotForced);
            SetStackTraceLogType(type, m_SavedKinds[i]);
            if (m_SavedForced[i] != kStackTraceLogTypeNotForced)
                ForceStackTraceLogType(type, m_SavedForced[i]);
        }
        SetStackTraceProvider(m_SavedProvider);
    }

    // Sets the kind of every log type through the player-settings path.
    static void SetAllKinds(StackTraceLogType kind)
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), kind);
    }

    static LogEntry MakeEntry(int32_t mode, const char* message, const char* file = "f", int32_t line = 3)
    {
        LogEntry entry;
        entry.mode = mode;
        entry.message = message;
        entry.file = file;
        entry.line = line;
        return entry;
    }

    LogCapture m_Capture;

private:
    StackTraceLogType m_SavedKinds[kLogTypeCount] = {};
    StackTraceLogType m_SavedForced[kLogTypeCount] = {};
    StackTraceProvider m_SavedProvider = nullptr;
};
