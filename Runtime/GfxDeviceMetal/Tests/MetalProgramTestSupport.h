#pragma once
// Test support for Metal programs: programs made from blobs and destroyed after the test, and the
// console's messages captured while it runs; for draws, do-nothing programs set and buffers made.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/Logging/ConsolePrint.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

class MetalProgramFixture : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        MetalFrameTest::SetUp();
        Printed().clear();
        m_PreviousHook = GetConsolePrintHook();
        SetConsolePrintHook(&Capture);
    }
    void TearDown() override
    {
        SetConsolePrintHook(m_PreviousHook);
        for (GpuProgramMetal* program : m_Programs)
            QUARN_DELETE(program, kMemGfxDevice);
        m_Programs.clear();
        MetalFrameTest::TearDown();
    }
    GpuProgramMetal* Make(int32_t type, const std::vector<uint8_t>& blob)
    {
        GpuProgramMetal* program = GpuProgramMetal::Create(type, blob.data(), blob.size());
        m_Programs.push_back(program);
        return program;
    }
    // The messages printed since the test began.
    static std::vector<std::string>& Printed()
    {
        static std::vector<std::string> printed;
        return printed;
    }

private:
    static bool Capture(LogType, const char* format, va_list args)
    {
        char text[2048];
        vsnprintf(text, sizeof(text), format, args);
        Printed().emplace_back(text);
        return false;
    }

    ConsolePrintHook m_PreviousHook = nullptr;
    std::vector<GpuProgramMetal*> m_Programs;
};

// The draw tests' fixture: a vertex and a fragment program that do nothing set on the device (what a
// draw needs to find a pipeline), and zero-filled buffers the test makes, released after it.
class MetalDrawFixture : public MetalProgramFixture
{
protected:
    void SetUp() override
    {
        MetalProgramFixture::SetUp();
        GpuProgram* programs[kShaderStageCount] = {};
        programs[static_cast<int32_t>(ShaderStage::Vertex)] =
            Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n"));
        programs[static_cast<int32_t>(ShaderStage::Fragment)] =
            Make(24, HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n"));
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        device->SetShadersWorker(programs, parameters, values);
    }
    void TearDown() override
    {
        for (GfxBuffer* buffer : m_Buffers)
            device->ReleaseBuffer(buffer);
        m_Buffers.clear();
        MetalProgramFixture::TearDown();
    }
    GfxBuffer* MakeBuffer(uint32_t target, uint32_t stride, uint32_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        std::vector<uint8_t> zeros(size);
        device->SetBufferData(buffer, zeros.data(), size);
        m_Buffers.push_back(buffer);
        return buffer;
    }

private:
    std::vector<GfxBuffer*> m_Buffers;
};
