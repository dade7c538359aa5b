#pragma once
// Test support for the playables' passes: a playable graph of the test's own, a value layout the test
// names (its rows' ids, types and indices), the layout's default values (the test fills them) and a
// pass result, with the binding context and the pass input (generic values wanted) and output over
// them; all destroyed after the test.
#include "Modules/Animation/Director/AnimationPassRecords.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

class PassValuesTest : public testing::Test
{
protected:
    // From the fixture's set-up.
    void MakePassValues(const char* graphName, std::initializer_list<kinetra::ValueConstant> layout)
    {
        using namespace kinetra;
        m_Graph = ResolvePlayableGraph(CreatePlayableGraph(graphName));
        m_Constant = CreateValueArrayConstant(static_cast<uint32_t>(layout.size()), ValueType::kUnset, m_Allocator);
        uint32_t row = 0;
        for (const ValueConstant& value : layout)
            m_Constant->m_ValueArray[row++] = value;
        m_Defaults = CreateValueArray(m_Constant, m_Allocator);
        m_Result = CreateAnimationPassResult(m_Constant, false, false, m_Allocator);
        m_Context.generation = kEmptyBindingGeneration + 1;
        m_Context.valueConstant = m_Constant;
        m_Context.defaultValues = m_Defaults;
        m_Input.genericValuesWanted = true;
        m_Output.result = m_Result;
    }
    void TearDown() override
    {
        using namespace kinetra;
        DestroyPlayableGraph(m_Graph->GetHandle());
        DestroyAnimationPassResult(m_Result, m_Allocator);
        DestroyValueArray(m_Defaults, m_Allocator);
        DestroyValueArrayConstant(m_Constant, m_Allocator);
    }
    float Position() const { return m_Result->m_Values->m_PositionValues[0].x; }

    PlayableGraph* m_Graph = nullptr;
    kinetra::memory::HeapAllocator m_Allocator{kMemTest};
    kinetra::ValueArrayConstant* m_Constant = nullptr;
    kinetra::ValueArray* m_Defaults = nullptr;
    kinetra::AnimationPassResult* m_Result = nullptr;
    AnimationBindingContext m_Context;
    AnimationPassInput m_Input;
    AnimationPassOutput m_Output;
};
