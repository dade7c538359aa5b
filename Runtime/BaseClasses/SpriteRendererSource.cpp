/*
 * Holds one installed table of function pointers and forwards queries through it, so callers can
 * ask about sprite renderers without depending on their classes. The component queries go through
 * FindSpriteRenderer first, and each function is tested before it is called, so a missing source,
 * type, function or component gives null or false.
 */
#include "Runtime/BaseClasses/SpriteRendererSource.h"

#include "Runtime/BaseClasses/GameObject.h"

namespace SpriteRendererSourceCpp
{
// Not owned: whoever installs the table must keep it alive until it is replaced or removed.
const SpriteRendererSource* s_Source = nullptr;
} // namespace SpriteRendererSourceCpp

void SetSpriteRendererSource(const SpriteRendererSource* source)
{
    SpriteRendererSourceCpp::s_Source = source;
}

const SpriteRendererSource* GetSpriteRendererSource()
{
    return SpriteRendererSourceCpp::s_Source;
}

Quarn::Component* FindSpriteRenderer(const GameObject& gameObject)
{
    const SpriteRendererSource* source = SpriteRendererSourceCpp::s_Source;
    if (source == nullptr || source->spriteRendererType == nullptr)
        return nullptr;
    return gameObject.QueryComponentByType(source->spriteRendererType);
}

bool GetSpriteRendererTilingProperty(const GameObject& gameObject, SpriteTilingProperty& out)
{
    Quarn::Component* renderer = FindSpriteRenderer(gameObject);
    // A renderer is found only with a source installed, so s_Source needs no null test of its own
    // here.
    if (renderer == nullptr || SpriteRendererSourceCpp::s_Source->getTilingProperty == nullptr)
        return false;
    SpriteRendererSourceCpp::s_Source->getTilingProperty(*renderer, out);
    return true;
}

bool GetSpriteRendererOutline(const GameObject& gameObject, Polygon2D& out)
{
    Quarn::Component* renderer = FindSpriteRenderer(gameObject);
    if (renderer == nullptr || SpriteRendererSourceCpp::s_Source->getSpriteOutline == nullptr)
        return false;
    // The function's own false, for instance for an unresolved sprite, passes through unchanged.
    return SpriteRendererSourceCpp::s_Source->getSpriteOutline(*renderer, out);
}

bool HasTiledOutlineGenerator()
{
    const SpriteRendererSource* source = SpriteRendererSourceCpp::s_Source;
    return source != nullptr && source->generateTiledOutline != nullptr;
}

bool GenerateTiledOutline(const SpriteTilingProperty& property, int32_t mode, const Polygon2D& source,
                          float tolerance, Polygon2D& out)
{
    if (!HasTiledOutlineGenerator())
        return false;
    return SpriteRendererSourceCpp::s_Source->generateTiledOutline(property, mode, source, tolerance, out);
}
