#include "Runtime/Director/Core/TexturePlayableOutput.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"

namespace TexturePlayableOutputCpp
{
// The render texture class lives in a lower layer's library that this one does not link.
constexpr int32_t kRenderTextureClassID = 84;
} // namespace TexturePlayableOutputCpp

void TexturePlayableOutput::BindTarget(const Object* bound)
{
    const TypeRecord* renderTexture = GetTypeManager().FindTypeByClassID(TexturePlayableOutputCpp::kRenderTextureClassID);
    SetTarget(bound != nullptr && renderTexture != nullptr && bound->IsDerivedFrom(renderTexture) ? bound->GetInstanceID()
                                                                                                  : 0);
}
