/*
 * Keeps a collider's copy of the sprite tiling property in step with the renderer, by two routes.
 * A tiling message passes through HandleTilingMessage to SetSpriteTilingProperty, which may
 * rebuild through OnTilingPropertyChanged. RefreshTilingFromRenderer instead pulls the current
 * value and leaves any rebuild to its caller.
 */
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/SpriteRendererSource.h"

void ColliderTilingExtension::SetSpriteTilingProperty(const SpriteTilingProperty& property)
{
    if (!(property != m_SpriteTilingProperty))
        return;
    // Stored before the callback, so an override that reads the property sees the new value. With
    // automatic tiling off it is stored all the same, so switching it on later starts from the
    // latest one.
    m_SpriteTilingProperty = property;
    if (m_AutoTiling)
        OnTilingPropertyChanged();
}

void ColliderTilingExtension::RefreshTilingFromRenderer(const GameObject* gameObject)
{
    if (gameObject == nullptr)
        return;
    SpriteTilingProperty current;
    if (!GetSpriteRendererTilingProperty(*gameObject, current))
        return;
    if (current != m_SpriteTilingProperty)
        m_SpriteTilingProperty = current;
}

void ColliderTilingExtension::RegisterTilingMessageFor(const TypeRecord* classType,
                                                       void (*handler)(Object*, int32_t, MessageData*))
{
    GetMessageHandler().RegisterMessageCallback(classType, kOnSpriteTilingPropertyChange, handler,
                                                kOnSpriteTilingPropertyChange.parameterType);
}

void ColliderTilingExtension::HandleTilingMessage(ColliderTilingExtension& extension, const MessageData* data)
{
    if (data == nullptr)
        return;
    if (const SpriteTilingProperty* property = data->GetData<const SpriteTilingProperty*>())
        extension.SetSpriteTilingProperty(*property);
}
