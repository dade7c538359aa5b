#pragma once
// Behaviour (class ID 8, abstract): a component that can be switched on and off. While it is
// enabled and its game object is active in the hierarchy it is registered: its concrete class has
// linked its list node(s) into the behaviour manager(s) it uses, which call Update, FixedUpdate or
// LateUpdate on it. Every operation below keeps: registered == (enabled and active when last
// checked), and AddToManager called exactly once more than RemoveFromManager while registered.
// A behaviour leaves its managers before it is destroyed (the destroy path deactivates it).
//
// Threads: main thread.
#include "Runtime/BaseClasses/Component.h"

#include <cstdint>

class Behaviour : public Component
{
    QUARN_DECLARE_OBJECT(Behaviour, Component)
    // Component's fields, then m_Enabled ("UInt8") and padding to 4.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    // Create and delete the process's behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

    // --- virtual operations appended to Component's, in this order ---
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Links the concrete class's node(s) into its manager(s), with its execution order.
    virtual void AddToManager() = 0;
    // Unlinks them; unlinking a node that is in no list does nothing.
    virtual void RemoveFromManager() = 0;

    // --- overrides ---
    // Registers when enabled and the game object is active. The mode is not used.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the managers when registered.
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // Nothing when unchanged; otherwise stores the flag and registers or unregisters to match.
    void SetEnabled(bool enabled) override;

    // Registers or unregisters so that registered == (active and enabled). The flag changes before
    // the manager call, so a manager that calls back sees the new state.
    void RefreshRegistration(bool active);
    bool IsAddedToManager() const { return m_IsRegistered != 0; }

protected:
    ~Behaviour() override = default;

private:
    uint8_t m_Enabled = 1;      // serialized
    uint8_t m_IsRegistered = 0; // not serialized
};
