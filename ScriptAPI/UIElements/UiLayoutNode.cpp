/*
 * Gives each layout node a native record, reached through an integer handle, and ties the record's
 * lifetime to the node. Construction allocates the record through a replaceable set of memory
 * functions, and Free or the destructor gives it back. The getters read the stored values through
 * the handle, while measure and baseline requests go straight to the functions set on the node and
 * return their results unchanged.
 */
#include "ScriptAPI/UIElements/UiLayoutNode.h"

#include <cstdlib>
#include <new>

namespace QuarnEngine::UIElements
{
namespace UiLayoutNative
{
namespace
{
int32_t s_LiveNodes = 0;

void* LibraryAllocate(size_t size)
{
    return std::malloc(size);
}

void* LibraryAllocateZeroed(size_t count, size_t size)
{
    return std::calloc(count, size);
}

void* LibraryReallocate(void* pointer, size_t size)
{
    return std::realloc(pointer, size);
}

void LibraryFree(void* pointer)
{
    std::free(pointer);
}

MemoryFunctions s_Memory = {&LibraryAllocate, &LibraryAllocateZeroed, &LibraryReallocate, &LibraryFree};

UiLayoutNodeRecord* RecordOf(intptr_t node)
{
    // The accessors below rely on this check: a zero handle raises an argument error instead of
    // being dereferenced.
    if (node == 0)
        ScriptRuntime::ThrowArgumentNull("node");
    return reinterpret_cast<UiLayoutNodeRecord*>(node);
}
} // namespace

void SetMemoryFunctions(AllocateFunction allocate, AllocateZeroedFunction allocateZeroed, ReallocateFunction reallocate,
                        FreeFunction free)
{
    // The four are replaced together or not at all, because a block must be freed by the allocator
    // that supplied it.
    if (allocate == nullptr || allocateZeroed == nullptr || reallocate == nullptr || free == nullptr)
        s_Memory = {&LibraryAllocate, &LibraryAllocateZeroed, &LibraryReallocate, &LibraryFree};
    else
        s_Memory = {allocate, allocateZeroed, reallocate, free};
}

MemoryFunctions GetMemoryFunctions()
{
    return s_Memory;
}

intptr_t NodeNew()
{
    // A failed allocation throws before the live count is raised, so the count covers only records
    // that exist.
    void* memory = s_Memory.allocateZeroed(1, sizeof(UiLayoutNodeRecord));
    if (memory == nullptr)
        throw std::bad_alloc();
    ++s_LiveNodes;
    UiLayoutNodeRecord* record = new (memory) UiLayoutNodeRecord();
    // Each record remembers its own free function. If SetMemoryFunctions runs while records are
    // alive, the older ones still go back to the allocator they came from.
    record->release = s_Memory.free;
    return reinterpret_cast<intptr_t>(record);
}

void NodeFree(intptr_t node)
{
    if (node == 0)
        return;
    --s_LiveNodes;
    UiLayoutNodeRecord* record = reinterpret_cast<UiLayoutNodeRecord*>(node);
    // Copied out first, because the pointer lives inside the record that the next line destroys.
    FreeFunction release = record->release;
    record->~UiLayoutNodeRecord();
    release(record);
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
    UiLayoutNodeRecord* record = RecordOf(node);
    record->left = left;
    record->top = top;
    record->width = width;
    record->height = height;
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
    // Harmless after a Free by hand: the handle is then zero, and NodeFree returns at once.
    Free();
}

void UiLayoutNode::Free()
{
    const intptr_t handle = m_Handle;
    // Zeroed before the record goes, so the node no longer holds a handle to freed memory and a
    // repeated Free passes 0.
    m_Handle = 0;
    UiLayoutNative::NodeFree(handle);
}

float UiLayoutNode::get_LayoutX()
{
    // A freed node reads as 0 here and in the three getters below; passing its zero handle on
    // would throw instead.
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
    // A null node is an argument error, but a node without the function is an invalid operation,
    // so callers can tell the two apart.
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
