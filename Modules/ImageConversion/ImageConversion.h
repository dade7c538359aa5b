#pragma once
// The image conversion module's loading side and its file writes. LoadImageIntoTexture2D turns PNG or
// JPEG bytes into a 2D texture's pixels, resizing and reformatting the texture to the image (PNG
// gives ARGB32, JPEG RGB24), and gives the texture an 8 x 8 placeholder (a red question mark on white)
// for data that is neither. WriteImageFile encodes an engine image (ImageConversionCore.h) and
// replaces a file with it through the atomic write.
//
// Threads: main thread (textures are reinitialised and uploaded).
#include "Modules/ImageConversion/ImageConversionCore.h"

#include <cstddef>
#include <cstdint>

class Texture2D;

// The placeholder's side and format.
constexpr int32_t kImagePlaceholderSize = 8;
// Its 8 x 8 RGB24 pixels as stored, bottom row first.
const uint8_t* GetImagePlaceholderPixels();

// Decodes the bytes into the texture (data may be null when size is 0): a first byte 0xFF tries JPEG,
// anything JPEG did not decode tries PNG, and otherwise (empty data too) the placeholder is used.
// The pixel memory is reused when it already has the image's size and format, and the texture is made
// readable, its mip chain rebuilt and uploaded. requestDXT (honoured when the device samples DXT5)
// leaves the texture reinitialised as DXT5 and returns false: there is no run-time DXT compressor.
// markNonReadable then marks the texture no longer readable, as Apply's make-no-longer-readable does.
// False also when the texture cannot take the placeholder (logged by the texture).
bool LoadImageIntoTexture2D(Texture2D& texture, const uint8_t* data, size_t size, bool requestDXT, bool markNonReadable);

// Encodes the image and replaces the file at path with it. False, with one error entry (the
// encoder's, or the write's naming the file), when either step fails; an earlier file is then untouched.
bool WriteImageFile(const char* path, const ImageReference& image, TextureEncodeFormat format, uint32_t flags,
                    const PNGWriteSettings& png = PNGWriteSettings());
