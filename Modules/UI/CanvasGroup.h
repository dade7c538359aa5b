#pragma once
// CanvasGroup (class ID 225): the behaviour that fades, disables or makes click-through a whole part of
// a UI hierarchy. Its alpha, kept within [0, 1], multiplies into the alpha of every canvas renderer below
// it; whether the elements below react to input and block ray casts is read by script code. A change
// that matters, and enabling or disabling it, tells every object of its hierarchy with
// "OnCanvasGroupChanged" (an inactive group tells nobody).
//
// Threads: main thread.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

class GameObject;

class CanvasGroup final : public Behaviour
{
    QUARN_DECLARE_OBJECT(CanvasGroup, Behaviour)
    // The behaviour's fields, "m_Alpha", "m_Interactable", "m_BlocksRaycasts", "m_IgnoreParentGroups",
    // alignment.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    CanvasGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value);
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

    // Sends "OnCanvasGroupChanged" through the hierarchy when the game object is active.
    void NotifyCanvasGroupChanged();

protected:
    ~CanvasGroup() override = default;

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The first enabled canvas group of the game object, for the group alpha rule.
struct CanvasGroupAlpha
{
    bool present = false;
    float alpha = 1.0f;
    bool ignoreParentGroups = false;
};
CanvasGroupAlpha GetCanvasGroupAlpha(const GameObject& gameObject);
