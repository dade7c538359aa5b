#pragma once
// Software decompression of block-compressed 2D images: ASTC (LDR formats 48 to 53 into RGBA32, HDR
// formats 66 to 71 into RGBAFloat) through the ASTC codec library; PVRTC (30 to 33) into RGBA32
// through PVRTCDecoder; ETC_RGB4, ETC2 and the unsigned EAC formats through ETCDecoder, into the
// destinations it lists (the ETC colour formats write nothing for other destinations, the EAC ones
// write RGBA32). Every other compressed format (signed EAC, DXT, BC, crunched data) is refused with
// "Unable to decompress" and the format's display name. Any thread: the codec contexts are shared
// behind one lock.
#include <cstdint>

// Decompresses a width x height image of srcFormat into dst, an image of dstFormat (RGBA32, or
// RGBAFloat for HDR ASTC; for the ETC family also its 16- and 8-bit destinations) with rows of
// dstWidth pixels and at least dstHeight rows (both not below width and height). False, writing nothing, for formats it does not decode and bad arguments.
bool DecompressNativeTextureFormat(int32_t srcFormat, int32_t dstFormat, int32_t width, int32_t height,
                                   const uint8_t* src, int32_t dstWidth, int32_t dstHeight, uint8_t* dst);

// The warning of an upload that decodes a compressed format the device cannot sample:
// "WARNING: <display name> format is not supported, decompressing texture".
void LogFormatDecompressionWarning(int32_t graphicsFormat, int32_t instanceID);
