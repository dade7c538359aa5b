// The device's loader filling fresh GL buffers on its own thread: fills queued from another thread
// read back in the device's context as their bytes once it waited and bound them; a loader stopped
// with fills still queued finishes or refuses each, and refuses what comes later; a loader whose
// context cannot be made refuses fills and texture loads and leaves the caller's context current.
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/TextureLoaderGLES.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace TextureLoaderGLESTestsCpp
{
class TextureLoaderGLESTest : public GLESDeviceTest
{
protected:
    void TearDown() override
    {
        loader.Stop();
        for (BufferFillGLES& fill : fills)
        {
            if (fill.loaded.fence != nullptr)
                glDeleteSync(static_cast<GLsync>(fill.loaded.fence));
            if (fill.loaded.name != 0)
                glDeleteBuffers(1, &fill.loaded.name);
        }
        GLESDeviceTest::TearDown();
    }
    // Fills of distinct bytes each, queued from a thread of their own.
    void QueueFills(size_t count, size_t size)
    {
        fills = std::vector<BufferFillGLES>(count);
        bytes.assign(count, std::vector<uint8_t>(size));
        for (size_t i = 0; i < count; ++i)
        {
            for (size_t b = 0; b < size; ++b)
                bytes[i][b] = static_cast<uint8_t>(i * 37 + b * 11 + (b >> 8));
            fills[i].data = bytes[i].data();
            fills[i].size = size;
            fills[i].usageHint = GL_STATIC_DRAW;
        }
        std::thread queuing([this] {
            for (BufferFillGLES& fill : fills)
                loader.QueueFill(fill);
        });
        queuing.join();
    }
    static void AwaitFill(const BufferFillGLES& fill)
    {
        while (fill.state.load(std::memory_order_acquire) == BufferFillStateGLES::Queued)
            std::this_thread::yield();
    }
    // The buffer's bytes in this context, after it waited on the fill's fence and bound the buffer.
    std::vector<uint8_t> ReadInThisContext(BufferFillGLES& fill)
    {
        loader.WaitInDeviceContext(fill.loaded);
        std::vector<uint8_t> read = ReadRawBuffer(fill.loaded.name, fill.size);
        device->InvalidateState();
        return read;
    }

    TextureLoaderGLES loader;
    std::vector<BufferFillGLES> fills;
    std::vector<std::vector<uint8_t>> bytes; // outlive the loader's thread
};
} // namespace TextureLoaderGLESTestsCpp

using namespace TextureLoaderGLESTestsCpp;

TEST_F(TextureLoaderGLESTest, FillsQueuedFromAnotherThreadReadBackAsTheirBytesInFreshBuffers)
{
    loader.Start(device->GetApi(), GLESContext::GetCurrentContext());
    GLESContext* current = GLESContext::GetCurrentContext();
    // Sizes that are not whole pages, and one that spans many.
    QueueFills(6, 300 * 1024 + 5);
    std::set<uint32_t> names;
    for (size_t i = 0; i < fills.size(); ++i)
    {
        AwaitFill(fills[i]);
        ASSERT_EQ(fills[i].state.load(), BufferFillStateGLES::Filled) << "fill " << i;
        EXPECT_NE(fills[i].loaded.fence, nullptr);
        names.insert(fills[i].loaded.name);
        EXPECT_EQ(ReadInThisContext(fills[i]), bytes[i]) << "fill " << i;
    }
    EXPECT_EQ(names.size(), fills.size()) << "a fresh GL buffer for each fill";
    EXPECT_EQ(names.count(0u), 0u);
    EXPECT_EQ(GLESContext::GetCurrentContext(), current);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureLoaderGLESTest, StoppedWithFillsQueuedItFinishesOrRefusesEachAndRefusesLaterOnes)
{
    loader.Start(device->GetApi(), GLESContext::GetCurrentContext());
    QueueFills(24, 1024 * 1024);
    loader.Withdraw(fills.back()); // still queued, or filled already: either way settled
    loader.Stop();
    for (size_t i = 0; i < fills.size(); ++i)
    {
        const BufferFillGLES& fill = fills[i];
        const BufferFillStateGLES state = fill.state.load();
        EXPECT_NE(state, BufferFillStateGLES::Queued) << "fill " << i;
        EXPECT_EQ(fill.loaded.name != 0, state == BufferFillStateGLES::Filled) << "fill " << i;
        EXPECT_EQ(fill.loaded.fence != nullptr, state == BufferFillStateGLES::Filled) << "fill " << i;
    }
    BufferFillGLES later;
    later.data = bytes[0].data();
    later.size = bytes[0].size();
    loader.QueueFill(later);
    EXPECT_EQ(later.state.load(), BufferFillStateGLES::Refused);
    EXPECT_EQ(later.loaded.name, 0u);
}

TEST_F(TextureLoaderGLESTest, WithoutAContextOfItsOwnItRefusesFillsAndLoadsAndKeepsTheCallersContext)
{
    // A share context EGL does not know: the loader's own context cannot be made.
    GLESContext unknown(3, reinterpret_cast<void*>(static_cast<uintptr_t>(0x10)));
    loader.Start(device->GetApi(), &unknown);
    GLESContext* current = GLESContext::GetCurrentContext();
    QueueFills(2, 4096);
    for (const BufferFillGLES& fill : fills)
    {
        AwaitFill(fill);
        EXPECT_EQ(fill.state.load(), BufferFillStateGLES::Refused);
        EXPECT_EQ(fill.loaded.name, 0u);
    }
    std::vector<uint8_t> pixels(16 * 16 * 4, 0x7F);
    TextureLoadGLES texture;
    texture.data = pixels.data();
    texture.format = GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, false);
    texture.width = texture.height = 16;
    texture.internalFormat = GL_RGBA8;
    texture.externalFormat = GL_RGBA;
    texture.componentType = GL_UNSIGNED_BYTE;
    LoadedObjectGLES loaded;
    EXPECT_FALSE(loader.Load(texture, loaded));
    EXPECT_EQ(loaded.name, 0u);
    EXPECT_EQ(GLESContext::GetCurrentContext(), current);
}
