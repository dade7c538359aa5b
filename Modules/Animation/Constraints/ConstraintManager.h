#pragma once
// The engine's one manager of constraint components. An enabled constraint of an active game object
// sits in its list; once per frame ("PreLateUpdate/ConstraintManagerUpdate") Update collects the
// usable constraints, orders them so that a constraint runs after every constraint that moves its
// sources or their ancestors, and evaluates each group of equal order on the job workers
// (ConstraintJob.h), writing the results into the transforms with change marking before the next
// group reads them. Per-frame structures come from the temporary allocator.
//
// Threads: main thread; only the evaluation job runs on the workers, and Update waits for it.
#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ConstraintComponent;
class Object;
class GameObject;

class ConstraintManager final : public BaseBehaviourManager
{
public:
    // Installs the player-loop callback; the destructor removes it.
    explicit ConstraintManager(MemLabelId label = kMemAnimation);
    ~ConstraintManager() override;

    void Update() override;

private:
    JobFence m_Fence; // the batch in flight
};

// Constraints of equal order, evaluated together.
struct ConstraintGroup
{
    explicit ConstraintGroup(MemLabelId label) : members(label) {}
    int32_t order = 0;
    dynamic_array<ConstraintComponent*> members;
};

using ConstraintSet = core::hash_set<ConstraintComponent*>;

// The process's manager (created on first use or by the start-up pass).
ConstraintManager& GetConstraintManager();
ConstraintManager* GetConstraintManagerIfExists();
// Names and registers the manager's runtime static (the animation module's registration).
void RegisterConstraintManagerStatic();
// The player-loop callback: Update on the instance, when there is one.
void CallConstraintManagerUpdate();

// A constraint component whose active flag is set and which has at least one source.
bool IsUsableConstraint(const Object& object);
// Usable constraints of the active game objects of g's subtree, of g and its ancestors, and of
// every constraint that moves c's sources or their ancestors, transitively (each constraint once).
void CollectConstraintsInSubtree(const GameObject& g, ConstraintSet& set);
void CollectConstraintsInAncestors(const GameObject& g, ConstraintSet& set);
void CollectUpstreamConstraints(const ConstraintComponent& c, ConstraintSet& set);
// Update's ordering: the manager's usable constraints grouped by order, groups from the highest order
// down (the order in which Update evaluates them). Merges the pending lists first.
void BuildConstraintGroups(ConstraintManager& manager, dynamic_array<ConstraintGroup>& groups);
// The record of one constraint, by its kind, evaluation mode and authored-settings flag.
void BuildConstraintJobData(const ConstraintComponent& constraint, ConstraintJobData& record);
// Writes the flagged values of a result into the record's target, marking and queueing only changes.
void WriteBackConstraintResult(const ConstraintJobData& record, const ConstraintLocalResult& result, int32_t flags);
