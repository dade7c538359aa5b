// The natives of the script class QuarnEngine.ImageConversion: a readable texture's first image as PNG
// bytes, and PNG or JPEG bytes loaded into a texture. Main thread.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/Texture2D_EncodeTo.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <cstring>

namespace ImageConversionBindings
{
// Null for a null or destroyed texture and for a failed encoding (logged by the encoder).
ScriptingArrayPtr EncodeToPNG(ScriptingObjectPtr texture)
{
    Texture2D* native = ScriptingObjectWithIntPtrField<Texture2D>(texture).GetPtr();
    if (native == nullptr)
        return nullptr;
    if (!native->GetIsReadable())
        ScriptingRaiseArgumentException("Texture '%s' is not readable, the texture memory can not be accessed from "
                                        "scripts. You can make the texture readable in the Texture Import Settings.",
                                        native->GetName());
    ScriptingClassPtr byteClass = GetCommonScriptingClasses().byte;
    if (byteClass == nullptr)
        ScriptingRaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    ScriptingArrayPtr array = nullptr;
    {
        // Encoded in a scope of its own: nothing of it is left when the runtime raises below.
        ImageOutput png(kMemTempAlloc);
        if (!EncodeTextureTo(*native, png, TextureEncodeFormat::PNG, 0))
            return nullptr;
        array = ScriptingArrayNew(byteClass, 1, static_cast<int32_t>(png.size()));
        std::memcpy(ScriptingArrayGetElementAddress(array, 1, 0), png.data(), png.size());
    }
    return array;
}

bool LoadImage(ScriptingObjectPtr texture, ScriptingArrayPtr data, bool markNonReadable)
{
    Texture2D* native = ScriptingObjectWithIntPtrField<Texture2D>(texture).GetPtr();
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("tex"));
    const int32_t length = ScriptingArrayLength(data);
    const uint8_t* bytes = length > 0 ? static_cast<const uint8_t*>(ScriptingArrayGetElementAddress(data, 1, 0)) : nullptr;
    const int32_t format = native->GetTextureFormat();
    const bool requestDXT = format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
    return LoadImageIntoTexture2D(*native, bytes, static_cast<size_t>(length), requestDXT, markNonReadable);
}
} // namespace ImageConversionBindings
