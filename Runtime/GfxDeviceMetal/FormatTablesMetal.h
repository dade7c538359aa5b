#pragma once
// The Metal device's format translation: graphics formats to Metal pixel formats and back, depth
// surfaces' pixel formats, readback texture formats, bytes per pixel and minimum copy extents of
// pixel formats, vertex channel formats to vertex formats, shader data types to attribute formats
// and alignments, the pixel-format predicates, and the per-format usage masks the device's
// capabilities publish. Pure lookups but the mask fill; the OS version (11 and up) gates format 78.
//
// Threads: any (the mask fill on the thread that creates the device).
#include <cstdint>

class GraphicsCaps;
class MTLDevice;

// The Metal pixel format of a graphics format (0: none) and the graphics format it is stored as.
uint32_t GetMetalPixelFormat(int32_t graphicsFormat, int32_t& storedFormat);
uint32_t GetMetalPixelFormat(int32_t graphicsFormat);
// The plain graphics format of a pixel format, for textures made outside the engine (0: none).
int32_t GetGraphicsFormatFromMetal(uint32_t pixelFormat);
// Depth kinds: 1 depth, 2 depth with stencil; others give no pixel format.
uint32_t GetMetalDepthFormat(int32_t depthKind, const GraphicsCaps& caps);
// The legacy texture format a pixel format is read back into.
int32_t GetReadbackTextureFormat(uint32_t pixelFormat);
int32_t GetMetalBytesPerPixel(uint32_t pixelFormat);
int32_t GetMetalMinCopyExtent(uint32_t pixelFormat);
bool IsMetalRenderTargetColorFormat(uint32_t pixelFormat);
bool IsMetalBlendableFormat(uint32_t pixelFormat);
bool IsMetalPVRTCFormat(uint32_t pixelFormat);
bool IsMetalASTCFormat(uint32_t pixelFormat);
bool IsMetalStencilFormat(uint32_t pixelFormat);
// A vertex channel's format number and dimension (1 to 4, the low four bits of its description).
uint32_t GetMetalVertexFormat(int32_t channelFormat, int32_t dimension);
// Shader reflection's data types (Metal's numbering: Float 3 to Bool4 56).
uint32_t GetMetalAttributeFormat(uint32_t dataType);
// The alignment of a data type in bytes, and the attribute format it gives.
uint32_t GetMetalDataTypeAlignment(uint32_t dataType, uint32_t& attributeFormat);

// Fills caps' 151 usage masks for the device: extended-range formats by hasFamily3v2Features.
void InitMetalFormatCaps(GraphicsCaps& caps, const MTLDevice& device, bool hasFamily3v2Features, uint32_t osVersion);

// The OS version the OS-gated entries read (major * 10000 + minor * 100 + patch); the device's
// start-up sets it from the Metal device.
void SetMetalFormatOSVersion(uint32_t osVersion);
uint32_t GetMetalFormatOSVersion();
