/*
 * Checks how the base device answers asynchronous readback, using GfxDeviceNull: records can be
 * created and deleted, but a request logs one error and leaves the record idle. A null record must
 * cause neither an error nor a change.
 */
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace GfxAsyncReadbackDataTests
{
// The base device never reads a request's fields, so any bytes stand for one.
const AsyncReadbackRequest& AnyRequest()
{
    // Static, so the returned reference stays valid after the call.
    static const uint64_t s_Bytes[8] = {};
    return *reinterpret_cast<const AsyncReadbackRequest*>(s_Bytes);
}

TEST(GfxAsyncReadbackData, BaseDeviceMakesIdleRecordsAndRefusesEachRequestOnce)
{
    GfxDeviceNull device;
    LogCapture log;
    AsyncReadbackData* data = device.CreateAsyncReadbackData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusIdle);
    EXPECT_EQ(data->m_Status, 0x7FFFFFFF);

    // Moved away from idle first, so the idle status found later must have been set by the
    // request.
    data->m_Status = GfxAsyncReadbackData::kStatusDone;
    device.RequestAsyncReadback(data, AnyRequest());
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "This GfxDevice does not support asynchronous readback");
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(data->m_Status, GfxAsyncReadbackData::kStatusIdle);

    // Takes the pointer by reference and sets it to null.
    device.DeleteAsyncReadbackData(data);
    EXPECT_EQ(data, nullptr);
}

TEST(GfxAsyncReadbackData, NullRecordsDoNothing)
{
    GfxDeviceNull device;
    LogCapture log;
    AsyncReadbackData* data = nullptr;
    device.RequestAsyncReadback(data, AnyRequest());
    device.DeleteAsyncReadbackData(data);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(log.GetEntries().size(), 0u);
}
} // namespace GfxAsyncReadbackDataTests
