/*
 * Checks the order, removal, membership and capacity rules of CallbackArray, including changes
 * made while Invoke is walking the array. The callbacks are plain functions that append a letter
 * and their argument to one shared string, and each test compares that string with the expected
 * sequence. The fixture clears the string and publishes its array through a static pointer, which
 * the callbacks that modify the array use. A death test covers registration beyond the limit, and
 * a last test checks the global callback record.
 */
#include "Runtime/Core/Callbacks/CallbackArray.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/ConsolePrint.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace CallbackArrayTests
{
using IntCallbacks = CallbackArray<int>;

// Every callback appends its name and argument, so a test reads the calls in order.
std::string s_Calls;
// Plain function callbacks cannot reach the fixture, so SetUp points this at its array. It is
// valid only while a fixture test runs.
IntCallbacks* s_Array = nullptr;

void A(int value)
{
    s_Calls += "A" + std::to_string(value) + " ";
}
void B(int value)
{
    s_Calls += "B" + std::to_string(value) + " ";
}
void C(int value)
{
    s_Calls += "C" + std::to_string(value) + " ";
}
void WithData(void* userData, int value)
{
    s_Calls += std::string(static_cast<const char*>(userData)) + std::to_string(value) + " ";
}

void RemovesItself(int value)
{
    s_Calls += "R" + std::to_string(value) + " ";
    s_Array->Unregister(&RemovesItself);
}

void RemovesC(int value)
{
    s_Calls += "X" + std::to_string(value) + " ";
    s_Array->Unregister(&C);
}

// Unregisters itself before adding C, so a second Invoke does not add another C.
void AddsC(int value)
{
    s_Calls += "P" + std::to_string(value) + " ";
    s_Array->Unregister(&AddsC);
    s_Array->Register(&C);
}

void Noop() {}

// Sends the log text to stderr, the stream a death test matches its pattern against.
bool StderrHook(LogType type, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

class Fixture : public testing::Test
{
protected:
    // GoogleTest builds a new fixture, and so a new array, for each test, but the string is static
    // and would carry over the calls of the test before.
    void SetUp() override
    {
        s_Calls.clear();
        s_Array = &m_Array;
    }
    void TearDown() override { s_Array = nullptr; }

    IntCallbacks m_Array;
};
} // namespace CallbackArrayTests

using CallbackArrayTest = CallbackArrayTests::Fixture;

TEST_F(CallbackArrayTest, CallsInRegistrationOrderWhenInvoked)
{
    using namespace CallbackArrayTests;
    static char kData[] = "D";
    m_Array.Register(&A);
    m_Array.Register(&WithData, kData);
    m_Array.Register(nullptr, &WithData, kData); // the three-argument form, same entry kind
    m_Array.Register(&B);
    EXPECT_EQ(m_Array.GetCount(), 4u);
    m_Array.Invoke(7);
    EXPECT_EQ(s_Calls, "A7 D7 D7 B7 ");
}

TEST_F(CallbackArrayTest, RemovesOneMatchAndKeepsOrderWhenUnregistering)
{
    using namespace CallbackArrayTests;
    static char kFirst[] = "F";
    static char kSecond[] = "S";
    m_Array.Register(&A);
    m_Array.Register(&B);
    m_Array.Register(&A); // duplicates are allowed and called twice
    m_Array.Register(&WithData, kFirst);
    m_Array.Register(&C);

    m_Array.Unregister(&WithData, kSecond); // right function, other user data: no match
    m_Array.Invoke(1);
    EXPECT_EQ(s_Calls, "A1 B1 A1 F1 C1 ");

    s_Calls.clear();
    // From A B A F C this takes out the first A and, with the next line, F. The remaining B A C
    // shows that later entries close up without changing order.
    m_Array.Unregister(&A); // the first A only
    m_Array.Unregister(&WithData, kFirst);
    EXPECT_EQ(m_Array.GetCount(), 3u);
    m_Array.Invoke(2);
    EXPECT_EQ(s_Calls, "B2 A2 C2 ");
}

TEST_F(CallbackArrayTest, ReportsOnlyPlainEntriesWhenTestingMembership)
{
    using namespace CallbackArrayTests;
    static char kData[] = "D";
    EXPECT_FALSE(m_Array.IsRegistered(&A));
    m_Array.Register(&A);
    m_Array.Register(&WithData, kData);
    EXPECT_TRUE(m_Array.IsRegistered(&A));
    EXPECT_FALSE(m_Array.IsRegistered(&B));
    m_Array.Unregister(&A);
    EXPECT_FALSE(m_Array.IsRegistered(&A));
}

TEST_F(CallbackArrayTest, KeepsWalkValidWhenCallbacksUnregisterDuringInvoke)
{
    using namespace CallbackArrayTests;
    m_Array.Register(&A);
    m_Array.Register(&RemovesItself);
    m_Array.Register(&RemovesC);
    m_Array.Register(&B);
    m_Array.Register(&C);
    // The walk meets A, R, X, B, C in that order. R leaves during its own call and must not make X
    // be skipped; X removes C, which is still ahead.
    m_Array.Invoke(1);
    // RemovesItself ran once; C was removed before its turn; nothing was skipped.
    EXPECT_EQ(s_Calls, "A1 R1 X1 B1 ");
    EXPECT_FALSE(m_Array.IsInvoking());
    // Compacted after the walk: no gaps, order kept.
    EXPECT_EQ(m_Array.GetCount(), 3u);

    s_Calls.clear();
    // RemovesC runs again although C is already gone, so this also covers unregistering an absent
    // callback during a walk.
    m_Array.Invoke(2);
    EXPECT_EQ(s_Calls, "A2 X2 B2 ");
}

TEST_F(CallbackArrayTest, CallsNewCallbackInSameWalkWhenRegisteredDuringInvoke)
{
    using namespace CallbackArrayTests;
    m_Array.Register(&AddsC);
    m_Array.Register(&A);
    // AddsC leaves and C joins behind A, so the same walk still reaches C, and two entries remain.
    m_Array.Invoke(1);
    EXPECT_EQ(s_Calls, "P1 A1 C1 ");
    EXPECT_EQ(m_Array.GetCount(), 2u);

    s_Calls.clear();
    m_Array.Invoke(2);
    EXPECT_EQ(s_Calls, "A2 C2 ");
}

TEST_F(CallbackArrayTest, IgnoresRegistrationWhenNoFunctionIsGiven)
{
    m_Array.Register(nullptr, nullptr, nullptr);
    EXPECT_EQ(m_Array.GetCount(), 0u);
}

TEST_F(CallbackArrayTest, AcceptsExactlyMaxCallbacksWhenFilled)
{
    using namespace CallbackArrayTests;
    for (uint32_t i = 0; i < kMaxCallback; ++i)
        m_Array.Register(&A);
    EXPECT_EQ(m_Array.GetCount(), kMaxCallback);
    m_Array.Invoke(0);
    // The argument 0 prints as one digit, so each call adds exactly three characters and the
    // length gives the number of calls.
    EXPECT_EQ(s_Calls.size(), kMaxCallback * 3u); // "A0 " each
}

TEST(CallbackArrayDeathTest, StopsWithRegistrationErrorWhenFull)
{
    // The statement runs in a child process, so the hook and the filled array do not affect other
    // tests. The loop uses <= to register one more than kMaxCallback; if that did not stop the
    // process, exit(0) would fail the signal check. The pattern includes a line number of
    // CallbackArray.h, so moving the registration check there means updating it.
    EXPECT_EXIT(
        {
            SetConsolePrintHook(&CallbackArrayTests::StderrHook);
            static CallbackArray<> array;
            for (uint32_t i = 0; i <= kMaxCallback; ++i)
                array.Register(&CallbackArrayTests::Noop);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP),
        "Callback registration failed\\. Increase kMaxCallback\\..*Runtime/Core/Callbacks/CallbackArray\\.h Line: 191");
}

TEST(GlobalCallbacks, ReturnsOneRecordWhenAskedRepeatedly)
{
    // Compares addresses, not contents: both calls must return the same object.
    EXPECT_EQ(&GetGlobalCallbacks(), &GetGlobalCallbacks());
    EXPECT_FALSE(GetGlobalCallbacks().logEntry.IsInvoking());
}
