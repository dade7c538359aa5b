/*
 * Holds the lookup tables that translate format, dimension, vertex and object numbers into GL
 * names, and back from texture targets and sampler types to dimensions. InitFormatTables copies
 * the constant rows into a FormatTablesGLES and patches them for the context; the Get functions
 * then read that object. Extra texture targets are added one by one through AddExtraTarget and
 * kept in two forms, by dimension and as a sorted reverse map. The context level table stands
 * apart: it is shared by the process and filled on first use.
 */
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"

#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <mutex>

namespace FormatTablesGLESCpp
{
// The table's values above ES 2.0 with every capability present; InitFormatTables applies the
// variants of the level and the capabilities.
const TextureFormatGLES kTextureFormats[kGraphicsFormatCount] = {
    {0, 0, 0, 0},                                                             // 0 None
    {GL_SR8_EXT, GL_RED, GL_UNSIGNED_BYTE, 0},                                // 1
    {GL_SRG8_EXT, GL_RG, GL_UNSIGNED_BYTE, 0},                                // 2
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0},                                  // 3
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},                          // 4
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0},                                     // 5
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 0},                                     // 6
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 0},                                   // 7
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},                                 // 8
    {GL_R8_SNORM, GL_RED, GL_BYTE, 0},                                        // 9
    {GL_RG8_SNORM, GL_RG, GL_BYTE, 0},                                        // 10
    {GL_RGB8_SNORM, GL_RGB, GL_BYTE, 0},                                      // 11
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 0},                                    // 12
    {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 0},                           // 13
    {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 0},                           // 14
    {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE, 0},                         // 15
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 0},                       // 16
    {GL_R8I, GL_RED_INTEGER, GL_BYTE, 0},                                     // 17
    {GL_RG8I, GL_RG_INTEGER, GL_BYTE, 0},                                     // 18
    {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE, 0},                                   // 19
    {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 0},                                 // 20
    {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, 0},                               // 21
    {GL_RG16_EXT, GL_RG, GL_UNSIGNED_SHORT, 0},                               // 22
    {GL_RGB16_EXT, GL_RGB, GL_UNSIGNED_SHORT, 0},                             // 23
    {GL_RGBA16_EXT, GL_RGBA, GL_UNSIGNED_SHORT, 0},                           // 24
    {GL_R16_SNORM_EXT, GL_RED, GL_SHORT, 0},                                  // 25
    {GL_RG16_SNORM_EXT, GL_RG, GL_SHORT, 0},                                  // 26
    {GL_RGB16_SNORM_EXT, GL_RGB, GL_SHORT, 0},                                // 27
    {GL_RGBA16_SNORM_EXT, GL_RGBA, GL_SHORT, 0},                              // 28
    {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 0},                         // 29
    {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 0},                         // 30
    {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT, 0},                       // 31
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 0},                     // 32
    {GL_R16I, GL_RED_INTEGER, GL_SHORT, 0},                                   // 33
    {GL_RG16I, GL_RG_INTEGER, GL_SHORT, 0},                                   // 34
    {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT, 0},                                 // 35
    {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 0},                               // 36
    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 0},                           // 37
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 0},                           // 38
    {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, 0},                         // 39
    {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 0},                       // 40
    {GL_R32I, GL_RED_INTEGER, GL_INT, 0},                                     // 41
    {GL_RG32I, GL_RG_INTEGER, GL_INT, 0},                                     // 42
    {GL_RGB32I, GL_RGB_INTEGER, GL_INT, 0},                                   // 43
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 0},                                 // 44
    {GL_R16F, GL_RED, GL_HALF_FLOAT, 0},                                      // 45
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, 0},                                      // 46
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 0},                                    // 47
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0},                                  // 48
    {GL_R32F, GL_RED, GL_FLOAT, 0},                                           // 49
    {GL_RG32F, GL_RG, GL_FLOAT, 0},                                           // 50
    {GL_RGB32F, GL_RGB, GL_FLOAT, 0},                                         // 51
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 0},                                       // 52
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0},                        // 53
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0},                                     // 54
    {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, 0},                               // 55
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0},                                  // 56
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},                          // 57
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 0},                                   // 58
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},                                 // 59
    {GL_RGB8_SNORM, GL_RGB, GL_BYTE, 0},                                      // 60
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 0},                                    // 61
    {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE, 0},                         // 62
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 0},                       // 63
    {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE, 0},                                   // 64
    {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 0},                                 // 65
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},                        // 66
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},                        // 67
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},                          // 68
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},                          // 69
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 0},                      // 70
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 0},                      // 71
    {GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1, 0},                  // 72
    {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, 0},                     // 73
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 0},          // 74
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0},                // 75
    {GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0},              // 76
    {0, 0, 0, 0},                                                             // 77
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0},                // 78
    {GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 0},              // 79
    {0, 0, 0, 0},                                                             // 80
    {0, 0, 0, 0},                                                             // 81
    {0, 0, 0, 0},                                                             // 82
    {0, 0, 0, 0},                                                             // 83
    {0, 0, 0, 0},                                                             // 84
    {0, 0, 0, 0},                                                             // 85
    {0, 0, 0, 0},                                                             // 86
    {GL_SRGB8, GL_RGBA, GL_UNSIGNED_BYTE, 0},                                 // 87
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0},                                 // 88
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 0},                                       // 89
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0},         // 90
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 0},           // 91
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 0},         // 92
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 0},                 // 93
    {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 0}, // 94
    {GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 0},               // 95
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 0, 0, 0},                        // 96
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0},                              // 97
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, 0},                        // 98
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0},                              // 99
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, 0},                        // 100
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0},                              // 101
    {GL_COMPRESSED_RED_RGTC1_EXT, 0, 0, 0},                                   // 102
    {GL_COMPRESSED_SIGNED_RED_RGTC1_EXT, 0, 0, 0},                            // 103
    {GL_COMPRESSED_RED_GREEN_RGTC2_EXT, 0, 0, 0},                             // 104
    {GL_COMPRESSED_SIGNED_RED_GREEN_RGTC2_EXT, 0, 0, 0},                      // 105
    {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT_EXT, 0, 0, 0},                     // 106
    {GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT_EXT, 0, 0, 0},                       // 107
    {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_EXT, 0, 0, 0},                       // 108
    {GL_COMPRESSED_RGBA_BPTC_UNORM_EXT, 0, 0, 0},                             // 109
    {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 0, 0, 0},                           // 110
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0},                            // 111
    {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 0, 0, 0},                           // 112
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0},                            // 113
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 0, 0, 0},                     // 114
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0},                           // 115
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 0, 0, 0},                     // 116
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0},                           // 117
    {GL_COMPRESSED_RGB8_ETC2, 0, 0, 0},                                       // 118
    {GL_COMPRESSED_SRGB8_ETC2, 0, 0, 0},                                      // 119
    {GL_COMPRESSED_RGB8_ETC2, 0, 0, 0},                                       // 120
    {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0},                  // 121
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0},                   // 122
    {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, 0},                           // 123
    {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 0},                                  // 124
    {GL_COMPRESSED_R11_EAC, 0, 0, 0},                                         // 125
    {GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, 0},                                  // 126
    {GL_COMPRESSED_RG11_EAC, 0, 0, 0},                                        // 127
    {GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0},                                 // 128
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4, 0, 0, 0},                           // 129
    {GL_COMPRESSED_RGBA_ASTC_4x4, 0, 0, 0},                                   // 130
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5, 0, 0, 0},                           // 131
    {GL_COMPRESSED_RGBA_ASTC_5x5, 0, 0, 0},                                   // 132
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6, 0, 0, 0},                           // 133
    {GL_COMPRESSED_RGBA_ASTC_6x6, 0, 0, 0},                                   // 134
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8, 0, 0, 0},                           // 135
    {GL_COMPRESSED_RGBA_ASTC_8x8, 0, 0, 0},                                   // 136
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10, 0, 0, 0},                         // 137
    {GL_COMPRESSED_RGBA_ASTC_10x10, 0, 0, 0},                                 // 138
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12, 0, 0, 0},                         // 139
    {GL_COMPRESSED_RGBA_ASTC_12x12, 0, 0, 0},                                 // 140
    {0, 0, 0, 0},                                                             // 141
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 0},         // 142
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0},                        // 143
    {0, 0, 0, 0},                                                             // 144
    {GL_COMPRESSED_RGBA_ASTC_4x4, 0, 0, 0},                                   // 145
    {GL_COMPRESSED_RGBA_ASTC_5x5, 0, 0, 0},                                   // 146
    {GL_COMPRESSED_RGBA_ASTC_6x6, 0, 0, 0},                                   // 147
    {GL_COMPRESSED_RGBA_ASTC_8x8, 0, 0, 0},                                   // 148
    {GL_COMPRESSED_RGBA_ASTC_10x10, 0, 0, 0},                                 // 149
    {GL_COMPRESSED_RGBA_ASTC_12x12, 0, 0, 0},                                 // 150
};

// Indexed by dimension minus kFirstTextureDimensionGLES, so the order is part of the meaning: 2D,
// 3D, cube, 2D array, cube array, buffer, the same order as dimensions 2 to 7 in kSamplerRows.
// GetTextureDimension turns a position back into a dimension, and GetTarget does the reverse.
const uint32_t kDefaultTargets[kTextureDimensionCountGLES] = {
    GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BUFFER,
};

// Pairs a GL sampler type with the texture dimension it reads.
struct SamplerRow
{
    uint32_t type;
    int32_t dimension;
};
// Shadow, integer and multisample variants share the dimension of the plain sampler, which agrees
// with GetTextureDimension mapping 2D multisample textures to 2D. The rows need no order here,
// because InitFormatTables sorts its copy. A type that isn't listed gives -1 in
// GetSamplerDimension.
const SamplerRow kSamplerRows[] = {
    {GL_SAMPLER_2D, 2},
    {GL_SAMPLER_2D_SHADOW, 2},
    {GL_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_INT_SAMPLER_2D, 2},
    {GL_INT_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_UNSIGNED_INT_SAMPLER_2D, 2},
    {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
    {GL_SAMPLER_3D, 3},
    {GL_INT_SAMPLER_3D, 3},
    {GL_UNSIGNED_INT_SAMPLER_3D, 3},
    {GL_SAMPLER_CUBE, 4},
    {GL_SAMPLER_CUBE_SHADOW, 4},
    {GL_INT_SAMPLER_CUBE, 4},
    {GL_UNSIGNED_INT_SAMPLER_CUBE, 4},
    {GL_SAMPLER_2D_ARRAY, 5},
    {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
    {GL_SAMPLER_BUFFER, 7},
    {GL_INT_SAMPLER_BUFFER, 7},
    {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7},
};

// Written once by FillLevelInfo under s_LevelInfoOnce and only read after that, so references to
// its rows stay valid and unchanged.
ContextLevelInfoGLES s_LevelInfo[kGfxLevelCount];
std::once_flag s_LevelInfoOnce;

void FillLevelInfo()
{
    // The row position is the level number, so a new level needs its row at the matching place.
    // Row 0 is all zeros and also answers for levels out of range.
    const ContextLevelInfoGLES rows[kGfxLevelCount] = {
        {0, 0, 0},          {2, 0, 0xE3},      {3, 0, 0xEEB},     {3, 1, 0x10CEEB},  {3, 1, 0x10CEEB},
        {3, 2, 0x10CEEB},   {3, 2, 0x1EFF},    {3, 3, 0x1EFF},    {4, 0, 0x1EFF},    {4, 1, 0x133EFF},
        {4, 2, 0x133EFF},   {4, 3, 0x13FEFF},  {4, 4, 0x13FEFF},  {4, 5, 0x13FEFF},
    };
    for (int32_t i = 0; i < kGfxLevelCount; ++i)
        s_LevelInfo[i] = rows[i];
}

// Compares keys only. The same function must be used for sorting and for searching, or the binary
// search in FindIn would look in the wrong place.
bool LessFirst(const std::pair<uint32_t, int32_t>& a, const std::pair<uint32_t, int32_t>& b)
{
    return a.first < b.first;
}

// Binary search over a map sorted by LessFirst; an unsorted map gives wrong misses. An absent key,
// or an empty map, gives -1.
int32_t FindIn(const dynamic_array<std::pair<uint32_t, int32_t>>& map, uint32_t key)
{
    // The 0 is a filler that LessFirst never looks at.
    const std::pair<uint32_t, int32_t> probe(key, 0);
    const auto it = std::lower_bound(map.begin(), map.end(), probe, &LessFirst);
    // lower_bound stops at the first key not below the wanted one, so the key still has to be
    // compared: with keys 10 and 20, searching 15 stops at 20 and must report a miss.
    return it != map.end() && it->first == key ? it->second : -1;
}

// Patches a fresh copy of kTextureFormats for the context. The order of the steps matters: the
// flags are set first because later steps keep, copy or clear them, and the depth steps hand their
// result on from one format to the next.
void ApplyFormatVariants(TextureFormatGLES* formats, const GraphicsCapsGLES& caps, GLContextLevel level)
{
    const bool es2 = level == kGfxLevelES2;
    const bool storage = caps.hasTextureStorage;
    const bool swizzle = caps.hasTextureSwizzle;
    // Entries without an internal format, such as 0 and 77, get no flag, as there is nothing to
    // allocate storage with.
    for (int32_t i = 0; i < kGraphicsFormatCount; ++i)
        formats[i].flags =
            storage && formats[i].internalFormat != 0 ? static_cast<uint32_t>(kTextureFormatImmutableStorage) : 0u;

    // a: ES 2.0 without texture storage names sRGB through the EXT formats.
    if (es2 && !storage)
    {
        // Applies only without texture storage, because storage allocation needs sized internal
        // formats and these EXT names are unsized. The three entries changed here are those that
        // share GL_SRGB8, and the next line does the same for the two with GL_SRGB8_ALPHA8.
        formats[3].internalFormat = formats[56].internalFormat = formats[87].internalFormat = GL_SRGB_EXT;
        formats[4].internalFormat = formats[57].internalFormat = GL_SRGB_ALPHA_EXT;
        formats[3].externalFormat = formats[56].externalFormat = caps.hasSRGBTextures ? GL_SRGB_EXT : GL_RGB;
        formats[4].externalFormat = caps.hasSRGBTextures ? GL_SRGB_ALPHA_EXT : GL_RGBA;
    }
    // b: one-channel textures without RG textures are luminance.
    if (!caps.hasTextureRG)
        formats[5] = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, formats[5].flags};
    // c: ES 2.0's half floats.
    if (es2)
    {
        // The OES half float type has a different numeric value from the GL_HALF_FLOAT of later
        // versions, so the two can't be swapped. InitFormatTables makes the same choice for vertex
        // formats.
        for (int32_t i = 45; i <= 48; ++i)
            formats[i].componentType = GL_HALF_FLOAT_OES;
    }
    // d: alpha textures without swizzle are GL alpha textures.
    if (!swizzle)
        formats[54] = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, formats[54].flags};
    // e, f, g: the depth formats the context has.
    if (caps.hasNVDepthNonlinear)
        formats[90].internalFormat = GL_DEPTH_COMPONENT16_NONLINEAR_NV;
    // Copies the full entry, so the component type changes along with the internal format and the
    // two still match.
    if (!caps.hasDepth24)
        formats[91] = formats[90];
    if (!caps.hasPackedDepthStencil)
        formats[92] = formats[142] = formats[91];
    // h: ES 2.0 has only ETC1.
    if (es2)
        formats[118].internalFormat = GL_ETC1_RGB8_OES;
    // i: Vivante allocates S3TC textures one level at a time.
    if (caps.isVivante)
    {
        // Clears the bit that the first loop set for 96 to 101, the S3TC entries, and leaves the
        // other compressed families as they are.
        for (int32_t i = 96; i <= 101; ++i)
            formats[i].flags &= ~kTextureFormatImmutableStorage;
    }
    // j: luminance and alpha textures are immutable only when swizzle stands in for them.
    const uint32_t lumaFlags = storage && swizzle ? static_cast<uint32_t>(kTextureFormatImmutableStorage) : 0u;
    formats[53].flags = lumaFlags;
    formats[54].flags = lumaFlags;
    // k: BGRA without swizzle is GL's own BGRA.
    if (!swizzle)
    {
        // The data is then uploaded in BGRA order directly, since no swizzle can put the channels
        // back in place when sampling.
        formats[57].externalFormat = GL_BGRA_EXT;
        formats[59].externalFormat = GL_BGRA_EXT;
        // Desktop GL takes BGRA data into an RGBA internal format. On ES the internal format has
        // to name BGRA too: the sized name when storage is used, the unsized one otherwise.
        formats[59].internalFormat =
            IsDesktopGLLevel(level) ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT);
    }
    else if (es2 && !storage)
    {
        // With swizzle the data goes in as RGBA, but ES 2.0 without storage wants an unsized
        // internal format equal to the external one.
        formats[59].internalFormat = GL_RGBA;
    }
}
} // namespace FormatTablesGLESCpp

// Each array element is listed because each needs its memory label, one for every entry of
// kDefaultTargets. The format, vertex, label and framebuffer tables are not filled here;
// InitFormatTables has to run before they are read.
FormatTablesGLES::FormatTablesGLES()
    : extraTargets{dynamic_array<uint32_t>(kMemGfxDevice), dynamic_array<uint32_t>(kMemGfxDevice),
                   dynamic_array<uint32_t>(kMemGfxDevice), dynamic_array<uint32_t>(kMemGfxDevice),
                   dynamic_array<uint32_t>(kMemGfxDevice), dynamic_array<uint32_t>(kMemGfxDevice)},
      extraTargetDimensions(kMemGfxDevice), samplerDimensions(kMemGfxDevice)
{
}

// Can be run again for other capabilities: it rewrites each table it owns from constants. Targets
// added through AddExtraTarget are not touched.
void InitFormatTables(FormatTablesGLES& tables, const GraphicsCapsGLES& caps, GLContextLevel level)
{
    using namespace FormatTablesGLESCpp;
    // Always starts from the constant rows, so the variants are never applied on top of an earlier
    // run's changes.
    for (int32_t i = 0; i < kGraphicsFormatCount; ++i)
        tables.textureFormats[i] = kTextureFormats[i];
    ApplyFormatVariants(tables.textureFormats, caps, level);

    // Without this, a second run would append every sampler type again.
    tables.samplerDimensions.clear();
    for (const SamplerRow& row : kSamplerRows)
        tables.samplerDimensions.push_back(std::make_pair(row.type, row.dimension));
    // GetSamplerDimension searches this map by halves and depends on the order.
    std::sort(tables.samplerDimensions.begin(), tables.samplerDimensions.end(), &LessFirst);

    const bool es2 = level == kGfxLevelES2;
    // ES 2.0 has no integer vertex attributes, so there the integer formats carry no flag and
    // reach the shader as floats.
    const uint32_t integer = es2 ? 0u : static_cast<uint32_t>(kVertexFormatInteger);
    // The position is the vertex format number that GetVertexFormat takes. Types repeat because
    // the flag tells the variants apart: GL_UNSIGNED_BYTE is normalized at 2 and integer at 6.
    const VertexFormatGLES vertexFormats[kVertexFormatCount] = {
        {GL_FLOAT, 0},
        {es2 ? static_cast<uint32_t>(GL_HALF_FLOAT_OES) : static_cast<uint32_t>(GL_HALF_FLOAT), 0},
        {GL_UNSIGNED_BYTE, kVertexFormatNormalized},
        {GL_BYTE, kVertexFormatNormalized},
        {GL_UNSIGNED_SHORT, kVertexFormatNormalized},
        {GL_SHORT, kVertexFormatNormalized},
        {GL_UNSIGNED_BYTE, integer},
        {GL_BYTE, integer},
        {GL_UNSIGNED_SHORT, integer},
        {GL_SHORT, integer},
        {GL_UNSIGNED_INT, integer},
        {GL_INT, integer},
    };
    for (int32_t i = 0; i < kVertexFormatCount; ++i)
        tables.vertexFormats[i] = vertexFormats[i];

    // The first five object kinds have different identifiers in KHR_debug and in the EXT label
    // extension, so the one the context offers decides. Both lists must keep the same order.
    const uint32_t khr[5] = {GL_BUFFER, GL_SHADER, GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY};
    const uint32_t ext[5] = {GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT,
                             GL_VERTEX_ARRAY_OBJECT_EXT, GL_QUERY_OBJECT_EXT};
    for (int32_t i = 0; i < 5; ++i)
        tables.objectLabelIdentifiers[i] = caps.hasKHRDebug ? khr[i] : ext[i];
    // These five kinds use the same identifier either way and fill places 5 to 9, so kind 6 is
    // GL_SAMPLER.
    const uint32_t shared[5] = {GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
    for (int32_t i = 0; i < 5; ++i)
        tables.objectLabelIdentifiers[5 + i] = shared[i];

    // Separate draw and read bindings come with framebuffer blits.
    const bool separate = caps.hasBlitFramebuffer;
    // Place 0 is for drawing and place 1 for reading. Without blit support both give
    // GL_FRAMEBUFFER, so a bind through one place also replaces the binding of the other.
    tables.framebufferTargets[0] = separate ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    tables.framebufferTargets[1] = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
}

// The format is not range checked. The reference points into tables, so it shows new values after
// another InitFormatTables and is valid no longer than tables.
const TextureFormatGLES& GetTextureFormat(const FormatTablesGLES& tables, int32_t format)
{
    return tables.textureFormats[format];
}

const VertexFormatGLES& GetVertexFormat(const FormatTablesGLES& tables, int32_t vertexFormat)
{
    return tables.vertexFormats[vertexFormat];
}

// kind runs from 0 to 9, in the order InitFormatTables fills, and is not checked.
uint32_t GetObjectLabelIdentifier(const FormatTablesGLES& tables, int32_t kind)
{
    return tables.objectLabelIdentifiers[kind];
}

uint32_t GetFramebufferTarget(const FormatTablesGLES& tables, int32_t index)
{
    return tables.framebufferTargets[index];
}

// Looks through three sources in turn: the multisample targets, the default targets, then those
// added by AddExtraTarget. A target found in none of them gives -1.
int32_t GetTextureDimension(const FormatTablesGLES& tables, uint32_t target)
{
    using namespace FormatTablesGLESCpp;
    // The multisample targets have no dimension of their own and no place in kDefaultTargets, so
    // they are matched by hand.
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
        return kTexDim2D;
    if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return kTexDim2DArray;
    // The defaults come before the extra targets, so an added target can't change the dimension of
    // a default one.
    for (int32_t i = 0; i < kTextureDimensionCountGLES; ++i)
    {
        if (kDefaultTargets[i] == target)
            return kFirstTextureDimensionGLES + i;
    }
    return FindIn(tables.extraTargetDimensions, target);
}

int32_t GetSamplerDimension(const FormatTablesGLES& tables, uint32_t samplerType)
{
    return FormatTablesGLESCpp::FindIn(tables.samplerDimensions, samplerType);
}

// The 1 is the default target, which each valid dimension has. A dimension out of range gives 0,
// so a loop over the count never calls GetTarget for it.
int32_t GetTargetCount(const FormatTablesGLES& tables, int32_t dimension)
{
    if (dimension < kFirstTextureDimensionGLES || dimension > kTexDimBufferGLES)
        return 0;
    return 1 + static_cast<int32_t>(tables.extraTargets[dimension - kFirstTextureDimensionGLES].size());
}

// Index 0 is the default target and index n is the extra target n - 1. After two AddExtraTarget
// calls for a dimension, the count is 3 and indices 1 and 2 give them in the order they were
// added.
uint32_t GetTarget(const FormatTablesGLES& tables, int32_t dimension, int32_t index)
{
    if (dimension < kFirstTextureDimensionGLES || dimension > kTexDimBufferGLES)
        return 0;
    if (index == 0)
        return FormatTablesGLESCpp::kDefaultTargets[dimension - kFirstTextureDimensionGLES];
    // The index is not checked here, so callers must keep it below GetTargetCount.
    return tables.extraTargets[dimension - kFirstTextureDimensionGLES][index - 1];
}

// Records the target under its dimension for GetTarget and in the reverse map for
// GetTextureDimension; both must change together. A dimension out of range is ignored. Nothing
// filters duplicates, so adding a target twice also raises the count twice.
void AddExtraTarget(FormatTablesGLES& tables, int32_t dimension, uint32_t target)
{
    using namespace FormatTablesGLESCpp;
    if (dimension < kFirstTextureDimensionGLES || dimension > kTexDimBufferGLES)
        return;
    tables.extraTargets[dimension - kFirstTextureDimensionGLES].push_back(target);
    tables.extraTargetDimensions.push_back(std::make_pair(target, dimension));
    // Sorted again after each addition, so that FindIn can search the map at any time between
    // calls.
    std::sort(tables.extraTargetDimensions.begin(), tables.extraTargetDimensions.end(), &LessFirst);
}

const ContextLevelInfoGLES& GetContextLevelInfo(int32_t level)
{
    using namespace FormatTablesGLESCpp;
    // call_once lets several threads ask first at the same moment: one fills the table and the
    // others wait until it is complete.
    std::call_once(s_LevelInfoOnce, &FillLevelInfo);
    // A negative or too large level gets row 0, so the result is always a valid reference.
    return s_LevelInfo[level >= 0 && level < kGfxLevelCount ? level : 0];
}
