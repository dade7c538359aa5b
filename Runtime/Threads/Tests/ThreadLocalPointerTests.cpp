// Per-thread pointer slots: each thread reads its own value, null until it sets one, and two slots
// never share values.
#include "Runtime/Threads/ThreadLocalPointer.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadLocalPointer, EachThreadReadsItsOwnValueNullUntilSet)
{
    ThreadLocalPointer slot;
    ThreadLocalPointer other;
    int mainValue = 1;
    EXPECT_EQ(slot.Get(), nullptr);
    slot.Set(&mainValue);
    EXPECT_EQ(slot.Get(), &mainValue);
    EXPECT_EQ(other.Get(), nullptr) << "a second slot has its own values";
    int workerValue = 2;
    void* seenBefore = &workerValue;
    void* seenAfter = nullptr;
    std::thread worker([&] {
        seenBefore = slot.Get();
        slot.Set(&workerValue);
        seenAfter = slot.Get();
    });
    worker.join();
    EXPECT_EQ(seenBefore, nullptr) << "a new thread starts with null";
    EXPECT_EQ(seenAfter, &workerValue);
    EXPECT_EQ(slot.Get(), &mainValue) << "the worker's value is its own";
    slot.Set(nullptr);
    EXPECT_EQ(slot.Get(), nullptr);
}
