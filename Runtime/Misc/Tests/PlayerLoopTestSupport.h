#pragma once
// Fixtures of the player-loop tests: the engine clock a test moves (FakeLoopClock.h), a time manager in
// its table slot, and a behaviour that records its FixedUpdate, Update and LateUpdate.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"

#include <string>
#include <vector>

class TimeManager;

// A time manager in slot 7 while it lives.
class ScopedTimeManager
{
public:
    ScopedTimeManager();
    ~ScopedTimeManager();
    ScopedTimeManager(const ScopedTimeManager&) = delete;
    ScopedTimeManager& operator=(const ScopedTimeManager&) = delete;
    TimeManager* operator->() const { return m_Manager; }

private:
    TimeManager* m_Manager;
};

// Joins the fixed, frame and late managers when linked; appends "<call>:<label>" to g_LoopCalls.
class LoopTestBehaviour : public Behaviour
{
    QUARN_DECLARE_OBJECT(LoopTestBehaviour, Behaviour)
public:
    LoopTestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    std::string m_Label;
    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedUpdateNode{this};
    BehaviourListNode m_LateUpdateNode{this};
};

extern std::vector<std::string> g_LoopCalls;
void RegisterPlayerLoopTestClasses();
