#pragma once
// Test support for Metal programs: programs made from blobs and destroyed after the test, and the
// console's messages captured while it runs.
#include "Runtime/Allocator/AllocationFunctions.h"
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
    // A vertex and a fragment program that do nothing, set on the device: what a draw needs to find a
    // pipeline.
    void SetDrawPrograms()
    {
        GpuProgram* programs[kShaderStageCount] = {};
        programs[static_cast<int32_t>(ShaderStage::Vertex)] =
            Make(GpuProgramMetal::kVertexProgramType, HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n"));
        programs[static_cast<int32_t>(ShaderStage::Fragment)] =
            Make(24, HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n"));
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        device->SetShadersWorker(programs, parameters, values);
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
