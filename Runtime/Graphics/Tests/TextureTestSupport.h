#pragma once
// The fixture of the texture tests: a recording device installed as the main-thread device, the
// capability record and the process-wide texture controls restored after each test, and a
// test-side writer of the stored Texture2D form.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

class TextureTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        GetGraphicsCaps().m_NPOTSupport = 2;
        GetGraphicsCaps().m_MaxTextureSize = 16384;
        // A device that samples and filters every format, unless a test says otherwise.
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
    }
    void TearDown() override
    {
        GraphicsObjectTest::TearDown();
        Texture::SetAnisotropicFilteringMode(1, true);
        Texture::SetMasterTextureLimit(0, false);
        GetGraphicsCaps().Reset();
        SetGfxDevice(m_Previous);
    }
    std::vector<RecordingGfxDevice::Call> Calls(RecordingGfxDevice::Call::Kind kind) const
    {
        return m_Device.CallsOf(kind);
    }

    RecordingGfxDevice m_Device;

private:
    GfxDevice* m_Previous = nullptr;
};

// The stored form of a Texture2D (class version 2), field by field as a file holds it.
struct StoredTexture2D
{
    std::string name = "stored";
    int32_t width = 4;
    int32_t height = 4;
    int32_t completeImageSize = 64;
    int32_t format = 4;
    int32_t mipCount = 1;
    bool isReadable = true;
    int32_t imageCount = 1;
    int32_t dimension = 2;
    int32_t settings[6] = {1, 1, 0, 0, 0, 0};
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 0;
    std::vector<uint8_t> imageData;
    int32_t imageByteCount = -1; // the count stored before the image bytes; -1: their number
    uint32_t streamOffset = 0;
    uint32_t streamSize = 0;
    std::string streamPath;

    dynamic_array<uint8_t> Write() const
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        auto align = [&] {
            while (out.size() % 4 != 0)
                out.push_back(0);
        };
        auto bytes = [&](const void* data, size_t size) {
            const uint8_t* b = static_cast<const uint8_t*>(data);
            for (size_t i = 0; i < size; ++i)
                out.push_back(b[i]);
        };
        auto i32 = [&](int32_t v) { bytes(&v, 4); };
        auto boolean = [&](bool v) { out.push_back(v ? 1 : 0); };
        auto text = [&](const std::string& s) {
            i32(static_cast<int32_t>(s.size()));
            bytes(s.data(), s.size());
            align();
        };
        text(name);
        i32(4); // m_ForcedFallbackFormat
        boolean(false);
        align();
        i32(width);
        i32(height);
        i32(completeImageSize);
        i32(format);
        i32(mipCount);
        boolean(isReadable);
        boolean(false); // m_StreamingMipmaps
        align();
        i32(0); // m_StreamingMipmapsPriority
        i32(imageCount);
        i32(dimension);
        for (int32_t s : settings)
            i32(s);
        i32(lightmapFormat);
        i32(colorSpace);
        i32(imageByteCount >= 0 ? imageByteCount : static_cast<int32_t>(imageData.size()));
        bytes(imageData.data(), imageData.size());
        align();
        bytes(&streamOffset, 4);
        bytes(&streamSize, 4);
        text(streamPath);
        return out;
    }
};
