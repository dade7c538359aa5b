/*
 * Runs a real device against a Metal layer that records its calls, then turns those records into
 * short strings that tests compare. SetUp installs a device profile, creates the device and
 * registers a commit observer that retains each command buffer handed to it; Neutral later walks
 * the retained buffers in commit order. MakeSurface registers its textures under a name, so a pass
 * can be printed by target, and an unregistered texture prints as "screen". The list of committed
 * buffers is shared with the observer and guarded by a mutex. TearDown depends on its order: open
 * pass, surfaces, device, observer, retained buffers.
 */
#pragma once
// Test support for the Metal device's passes and frames: the device started as the player starts it
// over the Metal stand-in, render surfaces given layer textures by hand, every committed command
// buffer kept for reading, and each render encoder's pass reduced to a neutral list (targets, load
// actions and clear values, viewports and scissors, store actions, presents).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "StandIns/Metal/Metal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One colour target (or none) and a depth target with their load and store actions.
inline RenderTargetSetup OneTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint8_t colorLoad,
                                        uint8_t colorStore, uint8_t depthLoad, uint8_t depthStore)
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    // With a null colour the count is 0, yet the actions of slot 0 are still filled in below, so a
    // depth-only setup carries colour actions that belong to no target.
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.colorLoadAction[0] = colorLoad;
    setup.colorStoreAction[0] = colorStore;
    setup.depthLoadAction = depthLoad;
    setup.depthStoreAction = depthStore;
    return setup;
}

// Program blobs as the shader compiler writes them for the Metal device.
inline void Word(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 0xF00DCAFE is stored as FE CA 0D F0.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A blob with the 0xF00DCAFE header: nine words, the entry name, the source.
inline std::vector<uint8_t> HeaderBlob(uint32_t version, const std::string& entry, const std::string& source,
                                       uint32_t maxFactor = 0, uint32_t patches = 0, uint32_t word32 = 0)
{
    std::vector<uint8_t> blob;
    // The name starts right after the 36 header bytes and its terminator counts too: for
    // "tessVert" the source begins at 36 + 8 + 1 = 45. A change to the number of header words has
    // to change both 36s here.
    const uint32_t sourceOffset = 36 + static_cast<uint32_t>(entry.size()) + 1;
    for (uint32_t word : {0xF00DCAFEu, 36u, version, sourceOffset, 1u, 1u, maxFactor, patches, word32})
        Word(blob, word);
    blob.insert(blob.end(), entry.begin(), entry.end());
    // This is the byte that the + 1 in sourceOffset accounts for. The source after it gets no
    // terminator, so it ends where the blob ends.
    blob.push_back(0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

// A derived fixture that overrides SetUp must call the inherited one first, because device is null
// until StartDevice has run and the helpers here use it without a check.
class MetalFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MTLDeviceProfile standard;
        // Set before the device is created, so that a profile installed by an earlier test does
        // not shape this one.
        MTLSetSystemDeviceProfile(&standard);
        StartDevice();
    }
    void StartDevice()
    {
        device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        // A failed assertion leaves StartDevice before the observer is installed. The framework
        // still runs TearDown after that, which is why the null checks there are needed.
        ASSERT_NE(device, nullptr);
        MTLSetCommitObserver(
            [this](MTLCommandBuffer& buffer)
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The reference keeps the command buffer and its record readable after the device
                // has dropped its own; TearDown gives it back.
                buffer.retain();
                m_Committed.push_back(&buffer);
            });
    }
    void TearDown() override
    {
        // A test may have left completions held. They are let go first, ahead of the steps below
        // that may depend on finished command buffers.
        MTLSetCompletionHeld(false);
        // A pass left open names the surfaces: it ends before they go.
        if (device != nullptr && Context().GetRenderEncoder() != nullptr)
            device->EndCurrentRenderPass(false);
        for (RenderSurfaceMetal* surface : m_Surfaces)
        {
            // The surface holds the pointers to its textures, so they are released before the
            // surface itself goes, and both happen while the device that allocated the surface
            // still exists.
            ReleaseSurfaceTextures(*surface);
            device->DeallocRenderSurface(surface);
        }
        if (device != nullptr)
            QUARN_DELETE(device, kMemGfxDevice);
        device = nullptr;
        // Cleared only after the device is gone, so buffers committed during its destruction are
        // still collected and released below. Left installed, the observer would call into a
        // destroyed fixture through its captured this.
        MTLSetCommitObserver({});
        for (MTLCommandBuffer* buffer : m_Committed)
            buffer->release();
        // The environment variable and the graphics caps belong to the process, not the fixture; a
        // value left here would carry over into the next test.
        unsetenv("QUARN_METAL_SPLITTING_CB_COMMITS");
        GetGraphicsCaps().Reset();
    }

    MetalCommandContext& Context() { return device->GetCommandContext(); }

    MTLTexture* NewTexture(uint32_t width, uint32_t height, uint32_t samples, MTLPixelFormat format,
                           MTLTextureType type = MTLTextureType::Type2D, uint32_t mips = 1,
                           MTLStorageMode storage = MTLStorageMode::Private)
    {
        MTLTextureDescriptor descriptor;
        // A sample count above 1 overrides the type passed in, so a caller cannot ask for a
        // multisampled texture of another type.
        descriptor.textureType = samples > 1 ? MTLTextureType::Type2DMultisample : type;
        descriptor.pixelFormat = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.sampleCount = samples;
        descriptor.mipmapLevelCount = mips;
        descriptor.storageMode = storage;
        // The caller owns the returned texture and has to release it; surfaces pass theirs on to
        // TearDown.
        return GetMetalGlobals().device->newTextureWithDescriptor(descriptor);
    }

    // A surface with layer textures of its own (a resolve texture when multisampled), named for the
    // neutral lists.
    RenderSurfaceMetal* MakeSurface(const char* name, bool color, uint32_t width = 64, uint32_t height = 64,
                                    uint32_t samples = 1, MTLPixelFormat pixelFormat = MTLPixelFormatInvalid)
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(device->AllocRenderSurface(color));
        surface->width = surface->scaledWidth = static_cast<uint16_t>(width);
        surface->height = surface->scaledHeight = static_cast<uint16_t>(height);
        surface->depth = 1;
        surface->samples = static_cast<uint8_t>(samples);
        surface->dim = kTexDim2D;
        surface->colorSurface = color ? 1 : 0;
        // Without an explicit format the colour flag decides: RGBA8 for colour, 32-bit float depth
        // without stencil otherwise. Tests that need stencil must name a format that has it.
        const MTLPixelFormat format = pixelFormat != MTLPixelFormatInvalid ? pixelFormat
                                      : color                              ? MTLPixelFormatRGBA8Unorm
                                                                           : MTLPixelFormatDepth32Float;
        surface->texture = NewTexture(width, height, samples, format);
        if (samples > 1)
            surface->resolvedTexture = NewTexture(width, height, 1, format);
        // Names are keyed by the texture's address, so an entry holds only as long as its texture
        // lives. A multisampled surface "C" prints as "C" for its own texture and "C.resolve" for
        // the resolved one.
        m_Names[surface->texture] = name;
        if (surface->resolvedTexture != nullptr)
            m_Names[surface->resolvedTexture] = std::string(name) + ".resolve";
        m_Surfaces.push_back(surface);
        return surface;
    }

    // The defaults load and store both targets, so a test that names no actions neither clears nor
    // discards anything.
    RenderTargetSetup Set(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint8_t colorLoad = kLoadActionLoad,
                          uint8_t colorStore = kStoreActionStore, uint8_t depthLoad = kLoadActionLoad,
                          uint8_t depthStore = kStoreActionStore)
    {
        return OneTargetSetup(color, depth, colorLoad, colorStore, depthLoad, depthStore);
    }

    std::vector<MTLCommandBuffer*> Committed()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns a copy, so the caller can walk the list without the lock while further commits
        // arrive. The pointers in it stay valid until TearDown.
        return m_Committed;
    }
    size_t CommittedCount()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Committed.size();
    }

    // The committed command buffers' passes as one neutral list: each render encoder's begin (its
    // targets with load actions and clear values), its viewports and scissors, its end (store
    // actions); presents.
    std::vector<std::string> Neutral()
    {
        std::vector<std::string> list;
        for (MTLCommandBuffer* buffer : Committed())
        {
            // Encoder indices count within one command buffer, so the last one seen is forgotten
            // for each buffer. Otherwise encoder 0 of a second buffer would pass for a
            // continuation and get no "begin".
            int32_t last = -1;
            for (const MTLRecordedCall& call : buffer->record())
            {
                if (call.name == "presentDrawable")
                {
                    list.push_back("present");
                    continue;
                }
                // A negative index marks a call made on the command buffer itself. The cast gives
                // null for that and for encoders of other kinds, and those calls are left out of
                // the list.
                const auto* render = dynamic_cast<const MTLRenderCommandEncoder*>(
                    call.encoder >= 0 ? buffer->encoder(static_cast<size_t>(call.encoder)) : nullptr);
                if (render == nullptr)
                    continue;
                const MTLRenderPassDescriptorFields& pass = render->passDescriptor();
                // The first call seen on an encoder opens its entry, so a viewport followed by
                // endEncoding gives "begin ...", "viewport ...", "end ...".
                if (call.encoder != last)
                    list.push_back("begin" + Attachments(pass, true));
                last = call.encoder;
                if (call.name == "setViewport")
                    list.push_back("viewport " + Numbers(call.numbers, 4));
                else if (call.name == "setScissorRect")
                    list.push_back("scissor " + Numbers(call.numbers, 4));
                else if (call.name == "endEncoding")
                    list.push_back("end" + Attachments(pass, false));
            }
        }
        return list;
    }

    GfxDeviceMetal* device = nullptr;

protected:
    // Textures of the surfaces made here; any other a pass renders into is the screen's drawable.
    bool IsSurfaceTexture(const MTLTexture* texture) const { return m_Names.count(texture) != 0; }

private:
    std::string Name(const MTLTexture* texture) const
    {
        auto found = m_Names.find(texture);
        return found != m_Names.end() ? found->second : "screen";
    }
    static const char* Load(MTLLoadAction action)
    {
        return action == MTLLoadAction::Clear ? "clear" : action == MTLLoadAction::Load ? "load" : "dontcare";
    }
    static const char* Store(MTLStoreAction action)
    {
        switch (action)
        {
        case MTLStoreAction::Store:
            return "store";
        case MTLStoreAction::DontCare:
            return "discard";
        case MTLStoreAction::MultisampleResolve:
            return "resolve";
        case MTLStoreAction::StoreAndMultisampleResolve:
            return "store+resolve";
        default:
            return "unknown";
        }
    }
    static std::string Numbers(const std::vector<double>& numbers, size_t count)
    {
        // Stops at the shorter of count and the vector's length. %g drops trailing zeros, so 64.0
        // prints as 64 and expected strings can be written as plain integers.
        std::string text;
        for (size_t i = 0; i < count && i < numbers.size(); ++i)
        {
            char number[32];
            snprintf(number, sizeof(number), "%s%g", i == 0 ? "" : ",", numbers[i]);
            text += number;
        }
        return text;
    }
    std::string Attachments(const MTLRenderPassDescriptorFields& pass, bool begin) const
    {
        std::string text;
        for (const MTLPassAttachment& a : pass.colorAttachments)
        {
            if (a.texture == nullptr)
                continue;
            text += " " + Name(a.texture) + ":";
            if (begin)
            {
                text += Load(a.loadAction);
                // Clear values are printed only for a clear, as in " C:clear(0,0,0,1)"; for a load
                // or a don't-care they would have no effect on the pass.
                if (a.loadAction == MTLLoadAction::Clear)
                    text +=
                        "(" + Numbers({a.clearValue[0], a.clearValue[1], a.clearValue[2], a.clearValue[3]}, 4) + ")";
            }
            else
            {
                text += Store(a.storeAction);
            }
        }
        if (pass.depthAttachment.texture != nullptr)
        {
            const MTLPassAttachment& a = pass.depthAttachment;
            text += " depth " + Name(a.texture) + ":";
            if (begin)
            {
                text += Load(a.loadAction);
                if (a.loadAction == MTLLoadAction::Clear)
                    text += "(" + Numbers({1.0 - a.clearValue[0]}, 1) + ")"; // back to the engine's depth
            }
            else
            {
                text += Store(a.storeAction);
            }
        }
        return text;
    }

    // Guards m_Committed alone; the surfaces and names are touched without it, so they must stay
    // on the test's own thread.
    std::mutex m_Mutex;
    std::vector<MTLCommandBuffer*> m_Committed; // retained
    std::vector<RenderSurfaceMetal*> m_Surfaces;
    std::map<const MTLTexture*, std::string> m_Names;
};
