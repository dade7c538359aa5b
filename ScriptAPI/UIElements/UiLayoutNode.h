#pragma once
// Layout nodes of the UI element toolkit. No layout library is part of this system and nothing computes a
// layout: a node's record keeps the values last given to it (zero for a new one), which its four getters
// read. A node owns its record and frees it once, when freed by hand or when the node is destroyed; a
// second free does nothing. The measure and baseline entry points call the node's functions and raise
// InvalidOperationException on a node without one. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine::UIElements
{
// The native node record a handle names.
struct UiLayoutNodeRecord
{
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The free function of the allocator the record came from.
    void (*release)(void* pointer) = nullptr;
};

// The node record's calls, by handle (a handle of zero names nothing).
namespace UiLayoutNative
{
// Where node records get their memory: the engine module installs its allocator's; any null entry
// puts the C library's four functions back.
using AllocateFunction = void* (*)(size_t size);
using AllocateZeroedFunction = void* (*)(size_t count, size_t size);
using ReallocateFunction = void* (*)(void* pointer, size_t size);
using FreeFunction = void (*)(void* pointer);
void SetMemoryFunctions(AllocateFunction allocate, AllocateZeroedFunction allocateZeroed, ReallocateFunction reallocate,
                        FreeFunction free);
struct MemoryFunctions
{
    AllocateFunction allocate;
    AllocateZeroedFunction allocateZeroed;
    ReallocateFunction reallocate;
    FreeFunction free;
};
MemoryFunctions GetMemoryFunctions();

intptr_t NodeNew();
void NodeFree(intptr_t node);
float LayoutGetLeft(intptr_t node);
float LayoutGetTop(intptr_t node);
float LayoutGetWidth(intptr_t node);
float LayoutGetHeight(intptr_t node);
// Gives the node its computed values (what a layout pass would write).
void LayoutSet(intptr_t node, float left, float top, float width, float height);
// Records alive, for checking that each is freed once.
int32_t LiveNodeCount();
} // namespace UiLayoutNative

enum class UiMeasureMode : int32_t
{
    Undefined = 0,
    Exactly = 1,
    AtMost = 2,
};

struct UiLayoutSize
{
    SCRIPT_STRUCT(UiLayoutSize)
    float width;
    float height;
};

class UiLayoutNode;
using UiMeasureFunction = System::Func<UiLayoutSize(ScriptRuntime::Ref<UiLayoutNode>, float, UiMeasureMode, float,
                                                    UiMeasureMode)>;
using UiBaselineFunction = System::Func<float(ScriptRuntime::Ref<UiLayoutNode>, float, float)>;

class UiLayoutNode : public System::Object
{
    SCRIPT_CLASS(UiLayoutNode, System::Object)

public:
    void Ctor();
    ~UiLayoutNode() override;

    float get_LayoutX();
    float get_LayoutY();
    float get_LayoutWidth();
    float get_LayoutHeight();
    // Frees the node's record; later frees do nothing.
    void Free();
    bool get_isFreed() { return m_Handle == 0; }
    SCRIPT_HIDDEN intptr_t Handle() const { return m_Handle; }

    void set_MeasureFunction(ScriptRuntime::Ref<UiMeasureFunction> function) { m_Measure = function; }
    void set_BaselineFunction(ScriptRuntime::Ref<UiBaselineFunction> function) { m_Baseline = function; }
    // The layout's calls into the node.
    static UiLayoutSize MeasureInternal(ScriptRuntime::Ref<UiLayoutNode> node, float width, UiMeasureMode widthMode,
                                        float height, UiMeasureMode heightMode);
    static float BaselineInternal(ScriptRuntime::Ref<UiLayoutNode> node, float width, float height);

    SCRIPT_HIDDEN intptr_t m_Handle = 0;
    ScriptRuntime::Ref<UiMeasureFunction> m_Measure;
    ScriptRuntime::Ref<UiBaselineFunction> m_Baseline;
};
} // namespace QuarnEngine::UIElements

SCRIPT_ENUM(QuarnEngine::UIElements::UiMeasureMode)
