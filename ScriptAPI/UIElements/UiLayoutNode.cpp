#include "ScriptAPI/UIElements/UiLayoutNode.h"

namespace QuarnEngine::UIElements
{
namespace UiLayoutNative
{
namespace
{
int32_t s_LiveNodes = 0;

UiLayoutNodeRecord* RecordOf(intptr_t node)
{
    if (node == 0)
        ScriptRuntime::ThrowArgumentNull("node");
    return reinterpret_cast<UiLayoutNodeRecord*>(node);
}
} // namespace

intptr_t NodeNew()
{
    ++s_LiveNodes;
    return reinterpret_cast<intptr_t>(new UiLayoutNodeRecord());
}

void NodeFree(intptr_t node)
{
    if (node == 0)
        return;
    --s_LiveNodes;
    delete reinterpret_cast<UiLayoutNodeRecord*>(node);
}

float LayoutGetLeft(intptr_t node)
{
    return RecordOf(node)->left;
}

float LayoutGetTop(intptr_t node)
{
    return RecordOf(node)->top;
}

float LayoutGetWidth(intptr_t node)
{
    return RecordOf(node)->width;
}

float LayoutGetHeight(intptr_t node)
{
    return RecordOf(node)->height;
}

void LayoutSet(intptr_t node, float left, float top, float width, float height)
{
    *RecordOf(node) = UiLayoutNodeRecord{left, top, width, height};
}

int32_t LiveNodeCount()
{
    return s_LiveNodes;
}
} // namespace UiLayoutNative

void UiLayoutNode::Ctor()
{
    m_Handle = UiLayoutNative::NodeNew();
}

UiLayoutNode::~UiLayoutNode()
{
    Free();
}

void UiLayoutNode::Free()
{
    const intptr_t handle = m_Handle;
    m_Handle = 0;
    UiLayoutNative::NodeFree(handle);
}

float UiLayoutNode::get_LayoutX()
{
    return m_Handle == 0 ? 0.0f : UiLayoutNative::LayoutGetLeft(m_Handle);
}

float UiLayoutNode::get_LayoutY()
{
    return m_Handle == 0 ? 0.0f : UiLayoutNative::LayoutGetTop(m_Handle);
}

float UiLayoutNode::get_LayoutWidth()
{
    return m_Handle == 0 ? 0.0f : UiLayoutNative::LayoutGetWidth(m_Handle);
}

float UiLayoutNode::get_LayoutHeight()
{
    return m_Handle == 0 ? 0.0f : UiLayoutNative::LayoutGetHeight(m_Handle);
}

UiLayoutSize UiLayoutNode::MeasureInternal(ScriptRuntime::Ref<UiLayoutNode> node, float width, UiMeasureMode widthMode,
                                           float height, UiMeasureMode heightMode)
{
    if (!node)
        ScriptRuntime::ThrowArgumentNull("node");
    if (!node->m_Measure)
        ScriptRuntime::ThrowInvalidOperation("The layout node has no measure function.");
    return node->m_Measure->Invoke(node, width, widthMode, height, heightMode);
}

float UiLayoutNode::BaselineInternal(ScriptRuntime::Ref<UiLayoutNode> node, float width, float height)
{
    if (!node)
        ScriptRuntime::ThrowArgumentNull("node");
    if (!node->m_Baseline)
        ScriptRuntime::ThrowInvalidOperation("The layout node has no baseline function.");
    return node->m_Baseline->Invoke(node, width, height);
}
} // namespace QuarnEngine::UIElements
