#pragma once
// How a shader keeps its material data: the material textures its programs bind, the members of the
// per-material constant buffer "QuarnPerMaterial", where each variant binds the per-object textures
// and the per-draw buffers, and whether each subshader keeps its data in the form the batching loop
// can draw without per-material uploads (its compatibility code, with the name of the last problem
// found). Worked out once, right after the runtime form is built.
//
// Threads: the thread that loads the shader.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderLabShader;

constexpr const char* kPerMaterialBufferName = "QuarnPerMaterial";
constexpr const char* kInstancingPerDrawBufferName = "QuarnInstancing_PerDraw0";
constexpr int32_t kMaterialTextureLimit = 64;
constexpr int32_t kPerObjectTextureSlotCount = 8;

// The built-in per-object texture of a slot ("quarn_Lightmap" is slot 2); -1 for any other name.
int32_t FindPerObjectTextureSlot(const char* name);

// A subshader's batch compatibility code.
enum class BatchCompatibility : int32_t
{
    Compatible = 0,
    NoPrograms = 1,
    PerDrawValueOutsidePerDrawBuffer = 9,
    PropertyInOtherBuffer = 10,
    PropertyAsLooseParameter = 11,
    PerObjectTexturesInSeveralStages = 12,
    PerMaterialBufferSizesDiffer = 15,
    MemberKindDiffers = 16,
    MemberNotAProperty = 19,
};

enum class MaterialMemberKind : int32_t
{
    Float = 0,
    Vector = 1,
    Matrix = 2,
};

// A value parameter's element type, as the stored programs give it.
enum class MaterialParameterType : int32_t
{
    Float = 0,
    Int = 1,
    Bool = 2,
    Half = 3,
    Short = 4,
    UInt = 5,
};
int32_t GetMaterialParameterElementSize(int32_t type);

struct MaterialBufferMember
{
    int32_t nameID = -1;
    MaterialMemberKind kind = MaterialMemberKind::Float;
    int32_t offset = 0;
    int32_t elementCount = 0;
    int32_t byteSize = 0;
    int32_t parameterType = 0;
};

struct MaterialTextureEntry
{
    int32_t nameID = -1;
    int32_t dimension = 0;
};

// Bits of an instancing buffer's flags.
enum InstancingBufferFlags : uint32_t
{
    kInstancingObjectToWorld = 1u,
    kInstancingWorldToObject = 2u,
    kInstancingPreviousMatrix = 4u,
    kInstancingPreviousMatrixInverse = 8u,
    kInstancingUnknownLayout = 0x80000000u,
};

// 0 for a buffer not named "QuarnInstancing_PerDraw0"; for that buffer, which must hold one struct,
// the matrices it carries at their fixed offsets, with kInstancingUnknownLayout for anything else.
// `arraySize` gets the struct's array size.
uint32_t GetInstancingBufferFlags(const SerializedConstantBuffer& buffer, int32_t& arraySize);
// The same flags for a shader program's analysis, with the per-instance record's byte size (0 when the
// flags are 0 or the buffer holds no single struct).
uint32_t GetPerDrawInstancingLayout(const SerializedConstantBuffer& buffer, int32_t& recordSize);

// The stored parameters of one variant, kept from its record.
struct SubProgramParameters
{
    dynamic_array<SerializedVectorParameter> vectors{kMemShader};
    dynamic_array<SerializedMatrixParameter> matrices{kMemShader};
    dynamic_array<SerializedTextureParameter> textures{kMemShader};
    dynamic_array<SerializedConstantBuffer> constantBuffers{kMemShader};
    dynamic_array<SerializedBufferBinding> constantBufferBindings{kMemShader};
};

struct TextureBinding
{
    int32_t bindIndex = -1;
    int32_t samplerIndex = -1;
};

struct MaterialTextureBinding
{
    int32_t textureIndex = -1; // into the shader's material textures
    TextureBinding binding;
};

// Where one variant binds the material and per-draw data.
struct SubProgramBindings
{
    TextureBinding perObjectTextures[kPerObjectTextureSlotCount];
    int32_t perObjectTextureCount = 0;
    int32_t perMaterialBindPoint = -1;
    int32_t perDrawBindPoint = -1;
    int32_t instancedBindPoint = -1;
    uint32_t instancedFlags = 0;
    int32_t instancedArraySize = 0;
    MaterialTextureBinding materialTextures[kMaterialTextureLimit];
    int32_t materialTextureCount = 0;

    void Reset() { *this = SubProgramBindings(); }
};

// What the examination gives the shader.
struct ShaderMaterialLayout
{
    dynamic_array<MaterialTextureEntry> materialTextures{kMemShader};
    dynamic_array<MaterialBufferMember> bufferLayout{kMemShader};
    int32_t bufferSize = -1;
    uint32_t instancingBufferFlags = 0;
    bool batchCompatible = false;
};

// Examines every variant of every pass of `form`: fills `layout`, the subshaders' compatibility codes
// and per-draw layouts and the variants' binding tables. A 65th material texture is left out with
// one warning naming `shaderName`.
void BuildMaterialBufferLayout(ShaderLabShader& form, ShaderMaterialLayout& layout, const char* shaderName);
