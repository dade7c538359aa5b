/*
 * Works as a gate in front of EncodeImage: the tests run from the plain format check to fetching
 * the pixels, and each one that fails returns false before output is touched.
 */
#include "Modules/ImageConversion/Texture2D_EncodeTo.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"

bool EncodeTextureTo(Texture2D& texture, ImageOutput& output, TextureEncodeFormat format, uint32_t flags)
{
    const int32_t textureFormat = texture.GetTextureFormat();
    QUARN_FAIL_RETURN_IF(IsCompressedTextureFormat(textureFormat), false,
                         "Unsupported texture format - Texture2D::EncodeTo functions do not support compressed "
                         "texture formats.",
                         texture.GetInstanceID());
    ImageReference image;
    QUARN_FAIL_RETURN_IF(!texture.GetImageReference(0, 0, image), false, "Unable to retrieve image reference",
                         texture.GetInstanceID());
    // EXR alone puts a demand on the texture's format here. For the other encode formats the
    // format passes once it is uncompressed, and EncodeImage's own result is the answer.
    QUARN_FAIL_RETURN_IF(format == TextureEncodeFormat::EXR && !IsImageFormatHDR(textureFormat), false,
                         "Unsupported texture format - Texture2D::EncodeToEXR needs an uncompressed HDR texture "
                         "format.",
                         texture.GetInstanceID());
    return EncodeImage(image, format, flags, output);
}
