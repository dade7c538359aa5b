#pragma once
// The OpenGL ES device's translation of the engine's device-independent enumerations into GL
// values for the current context: texture formats, vertex formats, texture dimensions and their
// targets, sampler uniform types, framebuffer targets and object-label identifiers; and the static
// table of each context level's GL version and starting shader feature bits. Owned by ApiGLES,
// created empty with it and filled once by the capability probe (InitFormatTables).
//
// Threads: written once on the thread that starts the device, before any reader; read-only after.
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

struct GraphicsCapsGLES;

// A texture format's GL form. External format and type are 0 for compressed formats.
struct TextureFormatGLES
{
    uint32_t internalFormat = 0;
    uint32_t externalFormat = 0;
    uint32_t componentType = 0;
    uint32_t flags = 0; // TextureFormatGLESFlags
};
enum TextureFormatGLESFlags : uint32_t
{
    kTextureFormatImmutableStorage = 0x1, // allocate with glTexStorage*
};

// A vertex format's GL component type and how it is passed.
struct VertexFormatGLES
{
    uint32_t componentType = 0;
    uint32_t flags = 0; // VertexFormatGLESFlags
};
enum VertexFormatGLESFlags : uint32_t
{
    kVertexFormatInteger = 0x1, // glVertexAttribIPointer
    kVertexFormatNormalized = 0x2,
};

constexpr int32_t kVertexFormatCount = 12;
// Dimension kinds 2 to 6 are the engine's texture dimensions; 7 is a buffer texture.
constexpr int32_t kTexDimBufferGLES = 7;
constexpr int32_t kFirstTextureDimensionGLES = 2;
constexpr int32_t kTextureDimensionCountGLES = 6; // kinds 2 to 7
constexpr int32_t kObjectLabelKindCount = 10;

// Kinds of GetObjectLabelIdentifier.
enum ObjectLabelKind : int32_t
{
    kObjectLabelBuffer = 0,
    kObjectLabelShader = 1,
    kObjectLabelProgram = 2,
    kObjectLabelVertexArray = 3,
    kObjectLabelQuery = 4,
    kObjectLabelTransformFeedback = 5,
    kObjectLabelSampler = 6,
    kObjectLabelTexture = 7,
    kObjectLabelRenderbuffer = 8,
    kObjectLabelFramebuffer = 9,
};

// A level's GL version and the shader feature bits the capability probe starts from.
struct ContextLevelInfoGLES
{
    int32_t major = 0;
    int32_t minor = 0;
    uint32_t featureBits = 0;
};

class FormatTablesGLES
{
public:
    FormatTablesGLES();

    // Framebuffer targets of binding index 0 (draw) and 1 (read).
    uint32_t framebufferTargets[2] = {0, 0};
    // Extra candidate targets per dimension kind 2 to 7 (the capability probe adds them), and the
    // map from each back to its kind, sorted by target.
    dynamic_array<uint32_t> extraTargets[kTextureDimensionCountGLES];
    dynamic_array<std::pair<uint32_t, int32_t>> extraTargetDimensions;
    // GL sampler uniform type to dimension kind, sorted by type.
    dynamic_array<std::pair<uint32_t, int32_t>> samplerDimensions;
    TextureFormatGLES textureFormats[kGraphicsFormatCount];
    VertexFormatGLES vertexFormats[kVertexFormatCount];
    uint32_t objectLabelIdentifiers[kObjectLabelKindCount] = {};
};

// Builds the texture and vertex format tables and the sampler-type map; sets the object-label
// identifiers and framebuffer targets.
void InitFormatTables(FormatTablesGLES& tables, const GraphicsCapsGLES& caps, GLContextLevel level);

// No range checks: formats are below 151, vertex formats below 12, label kinds below 10.
const TextureFormatGLES& GetTextureFormat(const FormatTablesGLES& tables, int32_t format);
const VertexFormatGLES& GetVertexFormat(const FormatTablesGLES& tables, int32_t vertexFormat);
uint32_t GetObjectLabelIdentifier(const FormatTablesGLES& tables, int32_t kind);
uint32_t GetFramebufferTarget(const FormatTablesGLES& tables, int32_t index);

// The dimension kind of a GL target: the multisample 2D and 2D-array targets give 2 and 5, a
// default target its kind, then the extra targets; -1 when unknown.
int32_t GetTextureDimension(const FormatTablesGLES& tables, uint32_t target);
// The dimension kind of a GL sampler uniform type; -1 when unknown.
int32_t GetSamplerDimension(const FormatTablesGLES& tables, uint32_t samplerType);
// 1 + the dimension's extra candidates; target 0 is the default one.
int32_t GetTargetCount(const FormatTablesGLES& tables, int32_t dimension);
uint32_t GetTarget(const FormatTablesGLES& tables, int32_t dimension, int32_t index);
// Adds an extra candidate target for a dimension kind.
void AddExtraTarget(FormatTablesGLES& tables, int32_t dimension, uint32_t target);

// Levels 1 to 13; level 0 and values outside give all zeros.
const ContextLevelInfoGLES& GetContextLevelInfo(int32_t level);
