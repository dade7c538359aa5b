#pragma once
// Value nodes the value-node tests put in scenes: nodes over a number, a truth value, a text, a list and
// any object whose Compute returns the input a test sets; a reader that records what a node reads as in
// its refresh; a cached-input node and a node over a component. Part of the module "StandardScriptsTests.dll".
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"
#include "Libraries/StandardScripts/Values/CachedInputValueNode.h"
#include "Libraries/StandardScripts/Values/ComponentValueNode.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace StandardScriptsTests
{
// Computes m_Input (raising when m_Throw), after recording m_Sources as dependencies while initialising.
class NumberNode : public Ostrevan::ValueNode<int32_t>
{
    SCRIPT_CLASS(NumberNode, Ostrevan::ValueNode<int32_t>)

public:
    Ref<System::Object> OnInitialize() override;
    int32_t Compute() override;
    void OnSourcesMissing() override { ++m_Missing; }

    int32_t m_Input = 0;
    bool m_Throw = false;
    int32_t m_Computed = 0;
    int32_t m_Missing = 0;
    Ref<System::Collections::Generic::List<System::Object>> m_Sources;
};

class FlagNode : public Ostrevan::ValueNode<bool>
{
    SCRIPT_CLASS(FlagNode, Ostrevan::ValueNode<bool>)

public:
    bool Compute() override { return m_Input; }

    bool m_Input = false;
};

class TextNode : public Ostrevan::ValueNode<System::String>
{
    SCRIPT_CLASS(TextNode, Ostrevan::ValueNode<System::String>)

public:
    Ref<System::String> Compute() override { return m_Input; }

    Ref<System::String> m_Input;
};

class ListNode : public Ostrevan::ValueNode<System::Collections::Generic::List<int32_t>>
{
    SCRIPT_CLASS(ListNode, Ostrevan::ValueNode<System::Collections::Generic::List<int32_t>>)

public:
    Ref<System::Collections::Generic::List<int32_t>> Compute() override { return m_Input; }

    Ref<System::Collections::Generic::List<int32_t>> m_Input;
};

class ObjectNode : public Ostrevan::ValueNode<System::Object>
{
    SCRIPT_CLASS(ObjectNode, Ostrevan::ValueNode<System::Object>)

public:
    Ref<System::Object> Compute() override { return m_Input; }

    Ref<System::Object> m_Input;
};

// Depends on m_Node; records "<name> pre <value>" in OnPreRefresh and "<name> refresh <value>" in
// OnRefresh (full refreshes record nothing).
class NodeReader : public LifeRecorder
{
    SCRIPT_CLASS(NodeReader, LifeRecorder)

public:
    Ref<System::Object> OnInitialize() override;
    void OnPreRefresh() override;
    void OnRefresh() override;

    Ref<NumberNode> m_Node;
};

// The text of m_Input with "!" appended, counting its computations.
class ShoutNode : public Ostrevan::CachedInputValueNode<System::String>
{
    SCRIPT_CLASS(ShoutNode, Ostrevan::CachedInputValueNode<System::String>)

public:
    Ref<System::Object> SelectInput() override { return m_Input; }
    Ref<System::String> ComputeFrom(Ref<System::Object> input) override;

    Ref<System::Object> m_Input;
    int32_t m_Computed = 0;
};

using RecorderPresence = Ostrevan::ComponentValueNode<LifeRecorder, bool>;

// Whether a recorder was found.
class RecorderFoundNode : public RecorderPresence
{
    SCRIPT_CLASS(RecorderFoundNode, RecorderPresence)

public:
    bool Transform(Ref<LifeRecorder> component) override { return !component.IsNull(); }
};
} // namespace StandardScriptsTests
