#pragma once
// Records that script code and the natives hand each other by address where the engine's own type
// lives above the script API (in the graphics runtime): their layouts, declared here below both, so
// that each side checks its struct against the record and neither includes the other.
#include <cstdint>

namespace ScriptBindingRecords
{
// A render texture's descriptor (the script RenderTextureDescriptor, the engine's
// RenderTextureDescriptor): twelve 32-bit fields, 48 bytes, copied in and out whole.
struct RenderTextureDescriptor
{
    int32_t width;
    int32_t height;
    int32_t antiAliasing;
    int32_t volumeDepth;
    int32_t mipCount;
    int32_t colorFormat;
    int32_t depthFormat;
    int32_t dimension;
    int32_t shadowSamplingMode;
    int32_t stereoUsage;
    uint32_t flags;
    uint32_t memorylessMode;
};

// One surface of a render texture or of the back buffer (the script RenderBuffer, the natives'
// ScriptingRenderBuffer): the render texture's instance ID, then the surface's address.
struct RenderBuffer
{
    int32_t renderTextureInstanceID;
    void* surface;
};

// A texture or render target as a command buffer's commands name it (the script
// RenderTargetIdentifier, the command buffer's RenderTargetIdentifier): the kind of target, the
// shader property name ID, the object's instance ID, then mip level, cube face and depth slice.
struct RenderTargetIdentifier
{
    int32_t type;
    int32_t nameID;
    int32_t instanceID;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
};

// One texture drawn at once over a screen rectangle (the script Internal_DrawTextureArguments): the
// screen and source rectangles (x, y, width, height), the pixel borders, the colour, the rounded
// rectangle's border widths and corner radii, the material's pass, then the texture's and the
// material's script objects (the native makes them engine pointers). 120 bytes.
struct DrawTextureArguments
{
    float screenRect[4];
    float sourceRect[4];
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    float color[4];
    float borderWidths[4];
    float cornerRadiuses[4];
    int32_t pass;
    void* texture;
    void* material;
};
static_assert(sizeof(DrawTextureArguments) == 120, "scripts hand the draw-texture record over whole");
// A touch-screen keyboard's settings as its script constructor hands them over (the script
// TouchScreenKeyboard_InternalConstructorHelperArguments): keyboard type, the four flags as 0 or 1
// (autocorrection, multiline, secure, alert), then the character limit. 24 bytes.
struct TouchScreenKeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
    int32_t characterLimit;
};
static_assert(sizeof(TouchScreenKeyboardArguments) == 24, "scripts hand the keyboard's settings over whole");
// A geometry builder's channels handed to a mesh whole (the script VertexHelper's lists, the natives'
// MeshChannelArrays): element arrays of vertexCount vertices each (positions and normals three floats
// a vertex, tangents four, colours four bytes or four floats, each texture coordinate set two floats),
// then the triangle list.
struct MeshChannelArrays
{
    const float* positions;
    // One of the two: colours as bytes or as floats.
    const uint8_t* colors;
    const float* floatColors;
    const float* texCoords[4];
    const float* normals;
    const float* tangents;
    int32_t vertexCount;
    const int32_t* triangles;
    int32_t indexCount;
};
// A builder's channels handed to a mesh whole as bytes of no alignment (the natives' MeshChannelBytes):
// vertexCount vertices of each, in MeshChannelArrays' forms with colours as four floats.
struct MeshChannelBytes
{
    const uint8_t* positions;
    const uint8_t* colors;
    const uint8_t* texCoords[4];
    const uint8_t* normals;
    const uint8_t* tangents;
    int32_t vertexCount;
};
// Channels read out of a mesh whole (the natives' MeshChannelCopy): channelCount of them, each its
// vertex attribute, its floats a vertex (1 to 4) and where its values go (any alignment).
struct MeshChannelCopy
{
    int32_t channels[8];
    int32_t dimensions[8];
    uint8_t* destinations[8];
    int32_t channelCount;
};
// A laid-out text's four channels handed to a mesh whole (the natives' MeshLaidOutChannels):
// vertexCount vertices of each, positions three floats, colours four bytes, both texture coordinates
// two floats.
struct MeshLaidOutChannels
{
    const float* positions;
    const uint8_t* colors;
    const float* texCoords0;
    const float* texCoords1;
    int32_t vertexCount;
};
// How a mesh places each of the quads' positions before it scales it (the natives' QuadPlacement).
constexpr int32_t kQuadsAsGiven = 0;
constexpr int32_t kQuadsMoved = 1;             // x and y moved by the placement offset
constexpr int32_t kQuadsMovedAndMirrored = 2;  // moved, then y mirrored
// A text's placed quads handed to a mesh whole (the natives' MeshQuadVertices): vertexCount vertices
// stride bytes apart (position three floats, colour four bytes, first texture coordinates two floats),
// each position placed as placement says, scaled, then moved in x and y by the offset; the normal,
// tangent and second texture coordinates every vertex gets.
struct MeshQuadVertices
{
    const uint8_t* vertices;
    int32_t stride;
    int32_t vertexCount;
    int32_t placement;
    float placementOffset[2];
    float scale;
    float offset[2];
    float normal[3];
    float tangent[4];
    float texCoord1[2];
};
// One child's placement along an axis in a layout group's run of them (the script
// RectTransform::AxisPlacement, the native RectTransform::AxisPlacement's values): the child's script
// object, then its position, size and scale factor along the axis. 24 bytes.
struct RectAxisPlacement
{
    void* rect;
    float position;
    float size;
    float scaleFactor;
};
static_assert(sizeof(RectAxisPlacement) == 24, "a layout group hands its placements over whole");
// One renderer draw of a batch a script records at once: the renderer's and the material's instance IDs
// (0: no material), the sub-mesh and the shader pass (-1: every pass). 16 bytes.
struct RendererDraw
{
    int32_t rendererInstanceID;
    int32_t materialInstanceID;
    int32_t subMeshIndex;
    int32_t shaderPass;
};
static_assert(sizeof(RendererDraw) == 16, "a script hands its batch of draws over whole");
} // namespace ScriptBindingRecords
