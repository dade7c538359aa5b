#pragma once
// ConstraintComponent (abstract): the common part of the constraint components. A constraint drives
// its own transform's local position, rotation or scale from a weighted list of source transforms;
// while it is enabled and its game object is active it sits in the constraint manager's list, which
// evaluates it once per frame (ConstraintManager.h). The manager reads only the values below and the
// kind's own ones. There is no script interface. Main thread.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;

// One source: a transform and its weight.
struct ConstraintSource
{
    PPtr<Transform> sourceTransform;
    float weight = 1.0f;

    static const char* GetTypeString() { return "ConstraintSource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sourceTransform, "sourceTransform");
        transfer.Transfer(weight, "weight");
    }
};

// How the manager fills a constraint's record: the authored values, or neutral ones in their place.
enum class ConstraintEvaluationMode : int32_t
{
    kAuthored = 0,        // at-rest values, offsets and axes as authored (offsets and axes only when applied)
    kNoRestNoOffset = 1,  // neutral at-rest values, offsets and axes
    kFullNeutral = 2,     // as 1, at full weight (look-at constraints keep their weight)
    kOffsetsOnly = 3,     // neutral at-rest values and axes, authored offsets
};

class ConstraintComponent : public Behaviour
{
    QUARN_DECLARE_OBJECT(ConstraintComponent, Behaviour)
    // Behaviour's fields, then "m_Weight", "m_Active", "m_ApplyAuthoredSettings", "m_EvaluationMode",
    // "m_Sources".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ConstraintComponent(MemLabelId label, ObjectCreationMode mode);

    // --- virtual operations the manager reads, in this order ---
    virtual float GetWeight() const { return m_Weight; }
    virtual bool IsConstraintActive() const { return m_Active != 0; }
    virtual bool UsesAuthoredSettings() const { return m_ApplyAuthoredSettings != 0; }
    virtual const dynamic_array<ConstraintSource>& GetSources() const { return m_Sources; }
    virtual int32_t GetEvaluationMode() const { return m_EvaluationMode; }

    void AddToManager() override;
    void RemoveFromManager() override;

    void SetWeight(float weight) { m_Weight = weight; }
    void SetConstraintActive(bool active) { m_Active = active ? 1 : 0; }
    void SetUsesAuthoredSettings(bool applied) { m_ApplyAuthoredSettings = applied ? 1 : 0; }
    void SetEvaluationMode(int32_t mode) { m_EvaluationMode = mode; }
    dynamic_array<ConstraintSource>& GetSources() { return m_Sources; }
    void AddSource(Transform* transform, float weight);

protected:
    ~ConstraintComponent() override = 0;

private:
    float m_Weight = 1.0f;
    uint8_t m_Active = 1;
    uint8_t m_ApplyAuthoredSettings = 1;
    int32_t m_EvaluationMode = 0;
    dynamic_array<ConstraintSource> m_Sources{kMemAnimation};
    BehaviourListNode m_ManagerNode{this};
};
