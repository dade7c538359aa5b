// The device's list of its buffers under the threaded client's arrangement: buffers are made on the
// client's thread while the worker releases others, so neither may see the list mid-change.
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace BufferListGLESThreadTestsCpp
{
class BufferListGLES : public GLESDeviceTest
{
};

TEST_F(BufferListGLES, BuffersMadeOnOneThreadWhileAnotherReleasesOthersAllLeaveTheListOnce)
{
    constexpr int kBuffers = 2000;
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 16;
    std::vector<GfxBuffer*> earlier;
    for (int i = 0; i < kBuffers; ++i)
        earlier.push_back(device->CreateBuffer(desc));

    std::vector<GfxBuffer*> made;
    std::thread releasing([&] {
        for (GfxBuffer* buffer : earlier)
            device->ReleaseBuffer(buffer);
    });
    for (int i = 0; i < kBuffers; ++i)
        made.push_back(device->CreateBuffer(desc));
    releasing.join();

    LogCapture log;
    for (GfxBuffer* buffer : made)
        device->ReleaseBuffer(buffer);
    EXPECT_FALSE(log.HasEntryContaining("is not one of this device's")) << "every buffer made is in the list";
}
} // namespace BufferListGLESThreadTestsCpp
