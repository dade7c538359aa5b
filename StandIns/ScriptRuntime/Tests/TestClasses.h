#pragma once
// Small script classes the runtime's tests use to watch lifetimes.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <vector>

namespace ScriptRuntimeTests
{
using ScriptRuntime::Ref;

// Counts destructor runs (the finaliser) so tests see exactly when objects die.
class Node : public System::Object
{
    SCRIPT_CLASS(Node, System::Object)

public:
    ~Node() override { ++s_Destroyed; }
    void Ctor(int32_t id)
    {
        Object::Ctor();
        m_Id = id;
    }

    Ref<Node> m_Next;          // traced
    Ref<System::Object> m_Any; // traced
    int32_t m_Id = 0;
    static inline int32_t s_Destroyed = 0;
};

// Holds references where the collector cannot see them (a std container).
class Holder : public System::Object
{
    SCRIPT_CLASS(Holder, System::Object)

public:
    ~Holder() override { ++s_Destroyed; }
    std::vector<Ref<Node>> m_Hidden;
    Ref<Node> m_Visible; // traced
    static inline int32_t s_Destroyed = 0;
};

void RegisterTestClasses();
} // namespace ScriptRuntimeTests
