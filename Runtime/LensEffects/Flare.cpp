/*
 * Registers the Flare class and keeps its atlas texture as a PPtr, resolved on each GetTexture
 * call, so callers check the result for null.
 */
#include "Runtime/LensEffects/Flare.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Texture.h"

QUARN_IMPLEMENT_OBJECT(Flare, 121, "", TypeFlags::None)

Flare::Flare(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_ElementList(label) {}

Flare::~Flare() = default;

Texture* Flare::GetTexture() const
{
    return m_AtlasTexture.Resolve();
}

void Flare::SetTexture(Texture* texture)
{
    m_AtlasTexture = PPtr<Texture>(texture);
}
