/*
 * Destroys components in rounds over a graph of their types. DestroyInOrder collects the distinct
 * types, links each to the types it requires, then repeatedly destroys the types nothing left in
 * the graph requires and takes their nodes out, which frees the types they needed for the next
 * round. A round with no free type means a cycle and ends the call. The caller's list shrinks
 * along with the destruction, so on failure it holds what is left.
 */
#include "Libraries/StandardScripts/Behaviours/ComponentRemoval.h"

#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"
#include "ScriptAPI/Core/Object.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Ostrevan
{
namespace ComponentRemovalCpp
{
using TypeRef = ScriptRuntime::Ref<System::Type>;

// One component type in the graph, with its edges held in both directions. The pointers do not own
// their nodes; RequirementGraph does, so they hold only while the node stays in the graph.
struct RequirementNode
{
    TypeRef type;
    std::vector<RequirementNode*> needs;
    std::vector<RequirementNode*> requiredBy;
    bool IsRequired() const { return !requiredBy.empty(); }
};

// Type to node, in the order the nodes were made (the order each pass visits them).
class RequirementGraph
{
public:
    RequirementNode* Find(const TypeRef& type)
    {
        for (const std::unique_ptr<RequirementNode>& node : m_Nodes)
            if (node->type.Get() == type.Get())
                return node.get();
        return nullptr;
    }
    RequirementNode* GetOrAdd(const TypeRef& type)
    {
        if (RequirementNode* node = Find(type))
            return node;
        // Each node is allocated on its own, so its address survives growth of the vector and the
        // edges pointing to it stay valid.
        m_Nodes.push_back(std::make_unique<RequirementNode>(RequirementNode{type, {}, {}}));
        return m_Nodes.back().get();
    }
    static void Link(RequirementNode* requirer, RequirementNode* required)
    {
        // One edge per pair, however many attributes name the same required type.
        if (std::find(requirer->needs.begin(), requirer->needs.end(), required) != requirer->needs.end())
            return;
        requirer->needs.push_back(required);
        required->requiredBy.push_back(requirer);
    }
    // Call only for a node nothing requires: the edges in needs are undone here, but a requirer's
    // needs would keep pointing to the deleted node. The node pointer is dead afterwards.
    void Remove(RequirementNode* node)
    {
        for (RequirementNode* required : node->needs)
            std::erase(required->requiredBy, node);
        std::erase_if(m_Nodes, [node](const std::unique_ptr<RequirementNode>& held) { return held.get() == node; });
    }
    std::vector<std::unique_ptr<RequirementNode>>& Nodes() { return m_Nodes; }

private:
    std::vector<std::unique_ptr<RequirementNode>> m_Nodes;
};

// The distinct run-time types of the list, in first-appearance order.
std::vector<TypeRef> DistinctTypes(ComponentRemoval::ComponentList& components)
{
    std::vector<TypeRef> types;
    for (int32_t i = 0; i < components.Count(); ++i)
    {
        TypeRef type = components[i]->GetType();
        if (std::none_of(types.begin(), types.end(), [&](const TypeRef& seen) { return seen.Get() == type.Get(); }))
            types.push_back(type);
    }
    return types;
}

void AddRequirements(RequirementGraph& graph, const TypeRef& type)
{
    RequirementNode* node = graph.GetOrAdd(type);
    ScriptRuntime::Ref<System::Array<System::Object>> attributes =
        ReflectionBridge::GetCustomAttributes(type, ScriptRuntime::TypeOf<QuarnEngine::RequireComponent>(), true);
    for (int32_t i = 0; i < attributes->Length(); ++i)
    {
        ScriptRuntime::Ref<System::Collections::Generic::List<System::Type>> required =
            ComponentRemoval::RequiredTypes(ScriptRuntime::Cast<QuarnEngine::RequireComponent>((*attributes)[i]));
        // A required type gets a node even when no listed component has it. Such a node is
        // harmless: when its turn comes, DestroyExactly finds nothing to destroy.
        for (int32_t j = 0; j < required->Count(); ++j)
            RequirementGraph::Link(node, graph.GetOrAdd((*required)[j]));
    }
}

void DestroyExactly(ComponentRemoval::ComponentList& components, const TypeRef& type)
{
    // Runs backwards so that RemoveAt shifts only entries already visited.
    for (int32_t i = components.Count() - 1; i >= 0; --i)
    {
        if (components[i]->GetType().Get() != type.Get())
            continue;
        QuarnEngine::Object::DestroyImmediate(ScriptRuntime::Ref<QuarnEngine::Component>(components[i]));
        components.RemoveAt(i);
    }
}
} // namespace ComponentRemovalCpp

ScriptRuntime::Ref<System::Collections::Generic::List<System::Type>>
ComponentRemoval::RequiredTypes(ScriptRuntime::Ref<QuarnEngine::RequireComponent> attribute)
{
    auto types = ScriptRuntime::New<System::Collections::Generic::List<System::Type>>();
    for (const ScriptRuntime::Ref<System::Type>& type : {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
        if (type)
            types->Add(type);
    return types;
}

bool ComponentRemoval::DestroyInOrder(ScriptRuntime::Ref<ComponentList> components)
{
    using namespace ComponentRemovalCpp;
    std::vector<TypeRef> types = DistinctTypes(*components);
    RequirementGraph graph;
    if (const TypeRef joint = GetJointBaseType())
    {
        const TypeRef body = System::Type::GetType(System::String::FromUtf8("QuarnEngine.Rigidbody"));
        // Counts down because types are erased on the way; the test lowers i after comparing, so
        // three types are visited as 2, 1, 0 and the unsigned index never wraps inside the loop.
        for (size_t i = types.size(); i-- > 0;)
        {
            if (!types[i]->IsSubclassOf(joint))
                continue;
            if (body)
                RequirementGraph::Link(graph.GetOrAdd(types[i]), graph.GetOrAdd(body));
            // An erased type keeps its node from the link but is not asked for its own
            // RequireComponent attributes below.
            types.erase(types.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Every listed type is asked for its requirements, also one whose node another type's requirement
    // made first: skipping it would hide every cycle among listed types, and the engine would then
    // refuse the destroys while the call reported success.
    for (const TypeRef& type : types)
        AddRequirements(graph, type);

    while (!graph.Nodes().empty())
    {
        // The free nodes are gathered before any is removed, since Remove changes the vector being
        // walked. If A requires B and B requires C, the rounds free A, then B, then C; if A and B
        // require each other, the first round finds none free.
        std::vector<RequirementNode*> free;
        for (const std::unique_ptr<RequirementNode>& node : graph.Nodes())
            if (!node->IsRequired())
                free.push_back(node.get());
        if (free.empty())
            return false;
        for (RequirementNode* node : free)
        {
            DestroyExactly(*components, node->type);
            graph.Remove(node);
        }
    }
    return true;
}
} // namespace Ostrevan
