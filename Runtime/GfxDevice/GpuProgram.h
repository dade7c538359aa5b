#pragma once
// The base of a compiled GPU program, the record a shader pass hands the device when it asks for one, and the factory
// behind GfxDevice::CreateGpuProgram: the program type and the renderer pick the device family that builds the program.
// Device families sit above this layer, so each one's creator is registered by an explicit call in the player's
// start-up (RegisterGpuProgramCreator); a family without one makes no programs. The device that made a program destroys
// it (GfxDevice::DestroyGpuProgram, DestroyGpuProgramParams).
//
// Threads: programs are made and destroyed on the thread that owns the device; creators are registered on the main
// thread before any device exists.
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GpuProgramParams;
class GraphicsCaps;

class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // True unless building the program failed.
    virtual bool IsSupported() const { return !m_NotSupported; }

    bool m_NotSupported = false;
    int32_t m_ProgramType = -1; // the device's own program kind once built
    int32_t m_Count = 1;
    uint32_t m_ChannelMask = 0xFFFFFFFFu;            // bit per shader channel the program reads
    int32_t m_AttributeIndices[kShaderChannelCount]; // per channel; -1 for none
};

// What a shader pass hands CreateGpuProgram, and what the device fills in while it builds.
struct GpuProgramCreationRecord
{
    static constexpr int32_t kMetalBlockSize = 56;

    // Receives the program's parameters (CreateGpuProgramParameters).
    GpuProgramParams* params = nullptr;
    // Receives the property IDs the program reads (null: not wanted).
    dynamic_array<int32_t>* propertyNames = nullptr;
    const char* shaderName = ""; // for messages
    uint32_t channelMask = 0;    // the vertex channels the program reads
    int32_t attributeIndices[kShaderChannelCount];
    uint64_t variantFlags = 0; // the shader variant's flag word
    // Handed to Metal programs as they are.
    uint32_t metalValue = 0;
    uint8_t metalBlock[kMetalBlockSize] = {};

    GpuProgramCreationRecord();
};

// The device families that build programs.
enum class GpuProgramFamily : int32_t
{
    OpenGLES = 0, // program types 2 to 8
    Metal = 1,    // program types 23 and 24
};
constexpr int32_t kGpuProgramFamilyCount = 2;

// A family's builder: a program of the type from the program data, or null. A Metal creator also
// gives the program the record's channel mask, attribute indices, Metal value and block.
using GpuProgramCreator = GpuProgram* (*)(int32_t programType, const dynamic_array<uint8_t>& programData,
                                          GpuProgramCreationRecord& record);
// Null removes the family's creator.
void RegisterGpuProgramCreator(GpuProgramFamily family, GpuProgramCreator creator);

// The factory for a device of the renderer with the capabilities:
// - 2 to 8: an OpenGL ES program on renderers 8, 11 and 17 when the capabilities list the type;
// - 23, 24: a Metal program on renderer 16;
// - 1, 9 to 12, 15 to 22 and 25, and the cases above on other renderers: null, silently;
// - any other type: null, with a warning that the type is unrecognised.
GpuProgram* CreateGpuProgram(int32_t renderer, const GraphicsCaps& caps, int32_t programType,
                             const dynamic_array<uint8_t>& programData, GpuProgramCreationRecord& record);

// Whether the device of the capabilities runs the program type: never the null device (renderer 4);
// 2 to 8 when listed; 23 and 24 on Metal; 1 and 9 to 14 and 25 always; no other type.
bool IsGpuProgramTypeSupported(const GraphicsCaps& caps, int32_t programType);
// The same for the process's device (GetGraphicsCaps).
bool IsGpuProgramTypeSupported(int32_t programType);
