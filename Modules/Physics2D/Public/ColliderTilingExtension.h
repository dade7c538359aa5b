#pragma once
// ColliderTilingExtension: the part of a collider that follows the sprite renderer drawing on its game
// object. It keeps the renderer's last tiling property and the "m_AutoTiling" switch; with the switch
// on and the sprite drawn sliced or tiled (a draw mode other than 0), the collider builds from the
// tiled outline, and a change of the renderer's property rebuilds it. The property is tracked with the
// switch off too, without effect. The renderer is reached through Runtime/BaseClasses/SpriteRendererSource.h.
// Main thread.
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Geometry/SpriteTilingProperty.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

#include <cstdint>

class GameObject;
class Object;
struct TypeRecord;

class ColliderTilingExtension
{
public:
    static constexpr FieldMetaFlags kTilingPropertyMetaFlags = 0x800011;
    static constexpr FieldMetaFlags kAutoTilingMetaFlags = 0x800000;

    virtual ~ColliderTilingExtension() = default;

    // The extension's part of the collider's reset: automatic tiling off.
    void ResetTiling() { m_AutoTiling = false; }
    // The stored property changed while automatic tiling is on.
    virtual void OnTilingPropertyChanged() = 0;

    // "m_AutoTiling" is set and the sprite is drawn sliced or tiled.
    bool IsAutoTilingActive() const { return m_AutoTiling && m_SpriteTilingProperty.drawMode != 0; }
    bool GetAutoTiling() const { return m_AutoTiling; }
    void SetAutoTiling(bool autoTiling) { m_AutoTiling = autoTiling; }
    const SpriteTilingProperty& GetSpriteTilingProperty() const { return m_SpriteTilingProperty; }
    // Stores a property that differs from the stored one, then with automatic tiling on rebuilds.
    void SetSpriteTilingProperty(const SpriteTilingProperty& property);
    // Takes the game object's sprite renderer's current property when it differs; no rebuild. Nothing
    // without a sprite renderer.
    void RefreshTilingFromRenderer(const GameObject* gameObject);

    // "m_SpriteTilingProperty" then "m_AutoTiling", each aligned to 4.
    template <class TransferFunction> void TransferTiling(TransferFunction& transfer)
    {
        transfer.Transfer(m_SpriteTilingProperty, "m_SpriteTilingProperty", kTilingPropertyMetaFlags);
        transfer.Transfer(m_AutoTiling, "m_AutoTiling", kAutoTilingMetaFlags);
        transfer.Align();
    }

    // The handler of "OnSpriteTilingPropertyChange" for the collider class T, whose parameter is a
    // pointer to the renderer's new property.
    template <class T> static void RegisterTilingMessage()
    {
        RegisterTilingMessageFor(T::GetTypeStatic(), [](Object* receiver, int32_t, MessageData* data)
                                 { HandleTilingMessage(*static_cast<T*>(receiver), data); });
    }

private:
    static void RegisterTilingMessageFor(const TypeRecord* classType, void (*handler)(Object*, int32_t, MessageData*));
    static void HandleTilingMessage(ColliderTilingExtension& extension, const MessageData* data);

    bool m_AutoTiling = false;
    SpriteTilingProperty m_SpriteTilingProperty;
};
