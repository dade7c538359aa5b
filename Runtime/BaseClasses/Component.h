#pragma once
// Quarn::Component (class ID 2): an engine object that belongs to at most one game object.
// Transforms, renderers, colliders and behaviours derive from it. The game object owns the list of
// its components and sets each component's back reference; a component never owns its game object.
//
// Threads: main thread.
#include "Runtime/BaseClasses/DeactivateOperation.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

#include <cstdint>

class GameObject;
class MessageIdentifier;

namespace Quarn
{
class Component : public EditorExtension
{
    QUARN_DECLARE_OBJECT(Component, EditorExtension)
    // m_GameObject ("PPtr<GameObject>"), left out when the transfer skips scene links.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    // --- virtual operations appended to Object's, in this order ---
    // Bits over the early messages (IDs 0-31) this component wants; the game object's mask is the
    // union, so hot senders skip objects without interested components.
    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t mask) {}
    // Its game object is about to be destroyed.
    virtual void WillDestroyComponent() {}
    // Its game object became inactive in the hierarchy (or it is being destroyed).
    virtual void Deactivate(DeactivateOperation operation) {}
    virtual bool HasEnabledFlag() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // Classes without an enabled flag log a warning and change nothing.
    virtual void SetEnabled(bool enabled);

    // --- Object overrides ---
    // The game object's name when attached, else the class name.
    const char* GetName() const override;
    // Renames the game object; nothing while detached.
    void SetName(const char* name) override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override {}
    // Puts the component back into its game object's list when the list lost it.
    void CheckConsistency() override;
    // Leaves the game object's list when destroyed while still listed, so the list never holds a
    // freed component. Subclasses that override it call this one too.
    void PreDestroyCleanup() override;

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Attached to a game object that is active in the hierarchy.
    bool IsActive() const;

    // Delivers the message to every component of the game object that handles it; nothing while detached.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

protected:
    ~Component() override = default;

private:
    friend class ::GameObject;

    GameObject* m_GameObject = nullptr; // null while detached
};
} // namespace Quarn

using Quarn::Component;
