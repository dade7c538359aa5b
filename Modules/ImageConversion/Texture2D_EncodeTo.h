#pragma once
// A 2D texture's first mip level encoded as an image file (ImageConversionCore.h): the texture-side
// checks, named with the texture as their context object, before the shared encoder.
//
// Threads: main thread (the texture's pixels may be unshared).
#include "Modules/ImageConversion/ImageConversionCore.h"

#include <cstdint>

class Texture2D;

// False, with one error, for a compressed format ("Unsupported texture format - Texture2D::EncodeTo
// functions do not support compressed texture formats."), a texture without pixels in memory
// ("Unable to retrieve image reference"), EXR from a format that is not HDR ("Unsupported texture
// format - Texture2D::EncodeToEXR needs an uncompressed HDR texture format.") or a failed encoding
// ("Failed to encode to <name>"). flags: the JPEG quality, or the EXR option bits.
bool EncodeTextureTo(Texture2D& texture, ImageOutput& output, TextureEncodeFormat format, uint32_t flags);
