/*
 * Runs the kinetra value array functions on small hand-made inputs and compares the results with
 * numbers worked out by hand. Most tests build their data through Values, which turns a list of
 * types into a constant and derives an array, a mask and a weight record from it. They write the
 * group slots directly, call one operation and read the slots back. LaidMask offers the same flags
 * in a different memory layout, and FlagsOf flattens either layout into one comparable list. The
 * last tests cover block copies, in-place allocation and the streamed form.
 */
#include "Modules/Animation/kinetra/ValueArray.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace ValueArrayTestsDetail
{
using namespace kinetra;

// A constant, its array, a mask and a weight record of the listed types, freed together.
class Values
{
public:
    // Builds the constant first and the three records from it. Entry i gets the identifier 100 + i
    // and the next free slot of its group, so {kFloat, kFloat, kInt} gives identifiers 100, 101,
    // 102 and slots 0, 1, 0. An empty list is allowed and leaves the loop without a pass.
    explicit Values(std::initializer_list<ValueType> types) : m_Heap(kMemAnimation)
    {
        m_Constant = CreateValueArrayConstant(static_cast<uint32_t>(types.size()), ValueType::kUnset, m_Heap);
        // Next free slot for each type code. The code itself is the index, so a type passed to
        // this constructor must have a code below 16.
        uint32_t perType[16] = {};
        uint32_t i = 0;
        for (ValueType type : types)
        {
            ValueConstant& entry = m_Constant->m_ValueArray[i];
            entry.m_ID = 100 + i;
            entry.m_Type = static_cast<uint32_t>(type);
            // Triggers are stored among the bools and must draw their slots from the same counter.
            // With {kBool, kTrigger} the bool gets slot 0 and the trigger slot 1; separate
            // counters would give both slot 0 and make them overwrite each other.
            const uint32_t group = type == ValueType::kTrigger ? uint32_t(ValueType::kBool) : uint32_t(type);
            entry.m_Index = perType[group]++;
            ++i;
        }
        // The records are sized from the types in the constant, so this has to follow the loop.
        // While the entries are still kUnset they count towards no group, and the array would come
        // out without slots.
        m_Array = CreateValueArray(m_Constant, m_Heap);
        m_Mask = CreateValueArrayMask(m_Constant, m_Heap);
        m_Weight = CreateValueArrayWeight(m_Constant, m_Heap);
    }
    ~Values()
    {
        // Frees in the reverse order of creation, through the same heap that made the blocks. The
        // records go before the constant they were derived from.
        DestroyValueArrayWeight(m_Weight, m_Heap);
        DestroyValueArrayMask(m_Mask, m_Heap);
        DestroyValueArray(m_Array, m_Heap);
        DestroyValueArrayConstant(m_Constant, m_Heap);
    }
    // The object owns four raw blocks. A member-by-member copy would hold the same pointers, and
    // the second destructor would free them again.
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;

    ValueArrayConstant& constant() { return *m_Constant; }
    ValueArray& array() { return *m_Array; }
    ValueArrayMask& mask() { return *m_Mask; }
    ValueArrayWeight& weight() { return *m_Weight; }

private:
    memory::HeapAllocator m_Heap;
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Array = nullptr;
    ValueArrayMask* m_Mask = nullptr;
    ValueArrayWeight* m_Weight = nullptr;
};

// Compares lane by lane with an absolute tolerance. Signs count: q and -q describe the same
// rotation but do not match here, so an expected quaternion must be given with the sign the
// operation produces. The lanes use EXPECT, so one failing lane does not hide the others.
void ExpectNear4(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The flags of the eleven-value layout below (two positions, a rotation, a scale, six floats, an
// int: more flags than a word holds) laid out by hand: each group in its own array, the groups in
// reverse order.
constexpr uint32_t kLaidFlags = 11;
// Takes the counts from an existing mask but points the groups into its own flags. The mask passed
// in must have the layout of kLaidTypes, because the positions of the groups below are fixed
// numbers and are not derived from the counts.
struct LaidMask
{
    bool flags[kLaidFlags] = {};
    ValueArrayMask mask;
    explicit LaidMask(const ValueArrayMask& like)
    {
        mask.m_PositionCount = like.m_PositionCount;
        mask.m_QuaternionCount = like.m_QuaternionCount;
        mask.m_ScaleCount = like.m_ScaleCount;
        mask.m_FloatCount = like.m_FloatCount;
        mask.m_IntCount = like.m_IntCount;
        // Int at 0, floats at 1 to 6, scale at 7, rotation at 8, positions at 9 and 10: 1 + 6 + 1
        // + 1 + 2 = 11 flags. A change to kLaidTypes needs matching changes to these offsets and
        // to kLaidFlags, or groups overlap or run past the end.
        mask.m_IntValues.Set(flags);
        mask.m_FloatValues.Set(flags + 1);
        mask.m_ScaleValues.Set(flags + 7);
        mask.m_QuaternionValues.Set(flags + 8);
        mask.m_PositionValues.Set(flags + 9);
    }
};

// The array behind an initializer_list lives as long as the list object it initialises. At
// namespace scope that is the whole run, so the tests can pass this list to Values repeatedly.
const std::initializer_list<ValueType> kLaidTypes = {
    ValueType::kPosition, ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale,
    ValueType::kFloat,    ValueType::kFloat,    ValueType::kFloat,      ValueType::kFloat,
    ValueType::kFloat,    ValueType::kFloat,    ValueType::kInt};

// Every flag in group order: positions, rotations, scales, floats, ints.
std::vector<bool> FlagsOf(const ValueArrayMask& m)
{
    std::vector<bool> all;
    // The pointer is read inside the loop, so an empty group, whose pointer may be null, is never
    // dereferenced.
    const auto add = [&](const OffsetPtr<bool>& group, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            all.push_back(group.Get()[i]);
    };
    // Each group is reached through its own pointer, so the result depends on the flags and not on
    // where the groups lie in memory. That makes a created mask and a LaidMask directly
    // comparable.
    add(m.m_PositionValues, m.m_PositionCount);
    add(m.m_QuaternionValues, m.m_QuaternionCount);
    add(m.m_ScaleValues, m.m_ScaleCount);
    add(m.m_FloatValues, m.m_FloatCount);
    add(m.m_IntValues, m.m_IntCount);
    return all;
}
} // namespace ValueArrayTestsDetail

using namespace ValueArrayTestsDetail;

// Counts must follow the entry types alone; the test sets neither identifiers nor slots. In the
// last case the bool and the trigger together give 2 bools, and the position at the end of the
// list joins the first one for 2 positions.
TEST(ValueArray, CountsOnlyKnownTypesWhenCreatedFromAConstant)
{
    struct Case
    {
        const char* name;
        std::vector<ValueType> types;
        uint32_t positions, quaternions, scales, floats, ints, bools;
    };
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, 0, 0, 0},
        {"codes 2, 5 and 10 get no slot",
         {ValueType(2), ValueType(5), ValueType::kUnset, ValueType::kFloat},
         0,
         0,
         0,
         1,
         0,
         0},
        {"every group",
         {ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale, ValueType::kFloat, ValueType::kInt,
          ValueType::kBool, ValueType::kTrigger, ValueType::kPosition},
         2,
         1,
         1,
         1,
         1,
         2},
    };
    memory::HeapAllocator heap(kMemAnimation);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ValueArrayConstant* constant = CreateValueArrayConstant(uint32_t(c.types.size()), ValueType::kFloat, heap);
        // Overwrites the kFloat that every entry was created with. An entry missed here would show
        // up as an extra float in the counts.
        for (uint32_t i = 0; i < c.types.size(); ++i)
            constant->m_ValueArray[i].m_Type = uint32_t(c.types[i]);
        ValueArray* array = CreateValueArray(constant, heap);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->m_PositionCount, c.positions);
        EXPECT_EQ(array->m_QuaternionCount, c.quaternions);
        EXPECT_EQ(array->m_ScaleCount, c.scales);
        EXPECT_EQ(array->m_FloatCount, c.floats);
        EXPECT_EQ(array->m_IntCount, c.ints);
        EXPECT_EQ(array->m_BoolCount, c.bools);
        // An empty group is expected to have a null pointer, not a pointer to zero elements, so
        // code that walks a group has to go by its count or test for null.
        EXPECT_EQ(array->m_PositionValues.IsNull(), c.positions == 0);
        EXPECT_EQ(array->m_BoolValues.IsNull(), c.bools == 0);
        EXPECT_EQ(array->m_FloatValues.IsNull(), c.floats == 0);
        // Vector groups come first in the block, 16-aligned, right behind the header.
        if (c.positions != 0)
        {
            // Holds only if the header size is itself a multiple of 16; otherwise padding would be
            // needed before the first vector. The quaternion check can sit in this branch because
            // the case with positions also has a rotation.
            EXPECT_EQ(reinterpret_cast<uint8_t*>(array->m_PositionValues.Get()),
                      reinterpret_cast<uint8_t*>(array) + sizeof(ValueArray));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(array->m_QuaternionValues.Get()) % 16, 0u);
        }
        ValueArrayMask* mask = CreateValueArrayMask(constant, heap);
        EXPECT_EQ(mask->m_FloatCount, c.floats);
        EXPECT_EQ(mask->m_IntCount, c.ints);
        DestroyValueArrayMask(mask, heap);
        DestroyValueArray(array, heap);
        DestroyValueArrayConstant(constant, heap);
    }
}

TEST(ValueArray, HoldsNeutralValuesWhenNew)
{
    Values values({ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale, ValueType::kFloat, ValueType::kInt,
                   ValueType::kBool});
    ValueArray& array = values.array();
    // The extra parentheses keep the braced list together: the preprocessor would otherwise split
    // the macro argument at its commas.
    EXPECT_EQ(array.m_PositionValues[0], (float4{0, 0, 0, 0}));
    EXPECT_EQ(array.m_QuaternionValues[0], (float4{0, 0, 0, 1}));
    EXPECT_EQ(array.m_ScaleValues[0], (float4{1, 1, 1, 0}));
    EXPECT_EQ(array.m_FloatValues[0], 0.0f);
    EXPECT_EQ(array.m_IntValues[0], 0);
    EXPECT_FALSE(array.m_BoolValues[0]);
    // A new mask has nothing flagged and a new weight record is zero. The accumulating tests rely
    // on this state to have their first input treated as the first.
    EXPECT_FALSE(values.mask().m_QuaternionValues[0]);
    EXPECT_EQ(values.weight().m_IntValues[0], 0.0f);
}

// The lookup goes by identifier and takes no account of the type: entries 1 and 2 both carry 9,
// one a float and one an int, and the answer is 1. The result is an entry number in the constant,
// not a slot in a group, and -1 means not found.
TEST(ValueArray, FindsTheFirstOfDuplicatesWhenLookingUpAnIdentifier)
{
    Values values({ValueType::kFloat, ValueType::kFloat, ValueType::kInt});
    values.constant().m_ValueArray[0].m_ID = 7;
    values.constant().m_ValueArray[1].m_ID = 9;
    values.constant().m_ValueArray[2].m_ID = 9;
    memory::HeapAllocator heap(kMemAnimation);
    // Made with zero entries, so its entry pointer is null, as checked below. The lookup has to
    // get past that as well as past a null constant. The case table keeps this pointer, so the
    // constant is destroyed after the loop.
    ValueArrayConstant* empty = CreateValueArrayConstant(0, ValueType::kFloat, heap);
    struct Case
    {
        const char* name;
        const ValueArrayConstant* constant;
        uint32_t id;
        int32_t expected;
    };
    const Case cases[] = {{"first entry", &values.constant(), 7, 0},
                          {"first of duplicates", &values.constant(), 9, 1},
                          {"missing", &values.constant(), 8, -1},
                          {"empty constant", empty, 7, -1},
                          {"null constant", nullptr, 7, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindValueIndex(c.constant, c.id), c.expected);
    }
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    DestroyValueArrayConstant(empty, heap);
}

// Ints are picked, not averaged. The second input replaces the first only when its weight is
// strictly greater: 0.3 then 0.4 gives 2, while the tie of 0.3 and 0.3 stays at 1. With both
// weights at zero the first input is still written and flagged, because nothing had been written
// before it.
TEST(ValueArray, KeepsTheHeaviestIntWhenAccumulating)
{
    struct Case
    {
        float first, second;
        int32_t expected;
    };
    const Case cases[] = {{0.3f, 0.3f, 1}, {0.3f, 0.4f, 2}, {0.5f, 0.2f, 1}, {0.0f, 0.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        // Fresh records for each case. The mask and weight of the sum carry over from one
        // accumulate call to the next, so a reused sum would bring the previous case's winner
        // along.
        Values one({ValueType::kInt}), two({ValueType::kInt}), sum({ValueType::kInt});
        one.array().m_IntValues[0] = 1;
        two.array().m_IntValues[0] = 2;
        SetValueArrayMask(one.mask(), true);
        SetValueArrayMask(two.mask(), true);
        ValueArrayAccumulate(one.array(), one.mask(), sum.array(), sum.mask(), sum.weight(), c.first);
        ValueArrayAccumulate(two.array(), two.mask(), sum.array(), sum.mask(), sum.weight(), c.second);
        EXPECT_EQ(sum.array().m_IntValues[0], c.expected);
        EXPECT_TRUE(sum.mask().m_IntValues[0]);
    }
}

// Adding weighted quaternions needs a common sign. In the second case 0.5q + 0.5(-q) would be zero
// without the flip; with it the sum is q. The third case shows that the sum is not normalised at
// this stage: weight 0.25 leaves 0.25q, and bringing it to unit length is left to
// ValueArrayCompleteWithDefaults.
TEST(ValueArray, AddsQuaternionsInOneHemisphereWhenAccumulating)
{
    struct Case
    {
        const char* name;
        std::vector<float4> inputs;
        std::vector<float> weights;
        float4 expected;
    };
    const float4 q{0.2f, 0.2f, 0.4f, 0.87f};
    const Case cases[] = {
        {"all-negative input into a cleared sum goes in negated", {{-0.2f, -0.2f, -0.4f, -0.87f}}, {1}, q},
        {"opposite signs of one rotation do not cancel", {q, {-0.2f, -0.2f, -0.4f, -0.87f}}, {0.5f, 0.5f}, q},
        {"positive input into a cleared sum", {q}, {0.25f}, 0.25f * q},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Values sum({ValueType::kQuaternion});
        for (size_t i = 0; i < c.inputs.size(); ++i)
        {
            Values input({ValueType::kQuaternion});
            input.array().m_QuaternionValues[0] = c.inputs[i];
            SetValueArrayMask(input.mask(), true);
            ValueArrayAccumulate(input.array(), input.mask(), sum.array(), sum.mask(), sum.weight(), c.weights[i]);
        }
        ExpectNear4(sum.array().m_QuaternionValues[0], c.expected);
    }
}

TEST(ValueArray, SumsOnlyFlaggedInputsWhenAccumulatingAndCompleting)
{
    Values defaults({ValueType::kPosition, ValueType::kFloat, ValueType::kQuaternion, ValueType::kBool});
    defaults.array().m_PositionValues[0] = {10, 0, 0, 0};
    defaults.array().m_FloatValues[0] = 4;
    Values input({ValueType::kPosition, ValueType::kFloat, ValueType::kQuaternion, ValueType::kBool});
    input.array().m_PositionValues[0] = {2, 4, 0, 0};
    input.array().m_FloatValues[0] = 2;
    input.array().m_QuaternionValues[0] = {0, 0, 0, 2};
    input.array().m_BoolValues[0] = true;
    SetValueArrayMask(input.mask(), true);
    Values sum({ValueType::kPosition, ValueType::kFloat, ValueType::kQuaternion, ValueType::kBool});
    // The sum's mask is what tells stale content from a running total. It is still unset here, so
    // the 99s must drop out instead of being added to.
    sum.array().m_PositionValues[0] = {99, 99, 99, 99}; // stale: cleared on first use

    // A quarter of {2, 4, 0, 0} is {0.5, 1, 0, 0}, and a quarter of the float 2 is 0.5. The bool
    // is true in the input but takes no part in accumulating.
    ValueArrayAccumulate(input.array(), input.mask(), sum.array(), sum.mask(), sum.weight(), 0.25f);
    ExpectNear4(sum.array().m_PositionValues[0], {0.5f, 1, 0, 0});
    EXPECT_FLOAT_EQ(sum.weight().m_PositionValues[0], 0.25f);
    EXPECT_FALSE(sum.array().m_BoolValues[0]);

    // Belongs after the last accumulate call, since it fills up whatever weight is still missing.
    // Here 0.75 is missing: the position gains 0.75 * 10 = 7.5 and becomes 8, and the float gains
    // 0.75 * 4 = 3. The rotation, a quarter of {0, 0, 0, 2}, ends at unit length.
    ValueArrayCompleteWithDefaults(&defaults.array(), sum.mask(), sum.weight(), sum.array());
    ExpectNear4(sum.array().m_PositionValues[0], {8, 1, 0, 0});
    EXPECT_FLOAT_EQ(sum.array().m_FloatValues[0], 0.5f + 3.0f);
    ExpectNear4(sum.array().m_QuaternionValues[0], {0, 0, 0, 1});
    EXPECT_FALSE(sum.array().m_BoolValues[0]);

    // Without defaults only the rotation is normalised; an unflagged value is left alone.
    Values partial({ValueType::kPosition, ValueType::kQuaternion});
    partial.array().m_PositionValues[0] = {3, 0, 0, 0};
    partial.array().m_QuaternionValues[0] = {0, 0, 3, 0};
    // Flags the rotation and leaves the position unflagged. The weight record stays at zero, and
    // the rotation is still normalised: {0, 0, 3, 0} has length 3 and becomes {0, 0, 1, 0}.
    partial.mask().m_QuaternionValues[0] = true;
    ValueArrayCompleteWithDefaults(nullptr, partial.mask(), partial.weight(), partial.array());
    ExpectNear4(partial.array().m_PositionValues[0], {3, 0, 0, 0});
    ExpectNear4(partial.array().m_QuaternionValues[0], {0, 0, 1, 0});
}

// An override moves from the source towards the layer by the weight: 1 + 0.5 * (5 - 1) = 3 from
// the base, 3 + 0.5 * (5 - 3) = 4 from the output. Weight 1.5 acts as 1 and gives 5, not 6.
// Additive adds the weighted layer: 3 + 0.5 * 5 = 5.5. An int cannot be mixed, so the layer's int
// is taken above one half and the source's int otherwise; exactly 0.5 keeps the source.
TEST(ValueArray, FollowsTheWeightRulesWhenBlendingALayer)
{
    struct Case
    {
        const char* name;
        bool additive;
        float weight;
        bool outputWritten; // the output already holds a value (else the base is the source)
        float expectedFloat;
        int32_t expectedInt;
        bool expectedIntFlag;
    };
    // base float 1, output float 3, layer float 5; base int 10, output int 30, layer int 50.
    const Case cases[] = {
        {"override half from base", false, 0.5f, false, 3.0f, 10, false},
        {"override half from output", false, 0.5f, true, 4.0f, 30, false},
        {"override full", false, 1.0f, false, 5.0f, 50, true},
        {"override past full", false, 1.5f, true, 5.0f, 50, true},
        {"additive", true, 0.5f, true, 5.5f, 30, false},
        {"int just above half", false, 0.51f, false, 1.0f + 0.51f * 4.0f, 50, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Values base({ValueType::kFloat, ValueType::kInt, ValueType::kTrigger});
        Values layer({ValueType::kFloat, ValueType::kInt, ValueType::kTrigger});
        Values output({ValueType::kFloat, ValueType::kInt, ValueType::kTrigger});
        base.array().m_FloatValues[0] = 1;
        base.array().m_IntValues[0] = 10;
        layer.array().m_FloatValues[0] = 5;
        layer.array().m_IntValues[0] = 50;
        layer.array().m_BoolValues[0] = true;
        output.array().m_FloatValues[0] = 3;
        output.array().m_IntValues[0] = 30;
        SetValueArrayMask(layer.mask(), true);
        // Selects the source of the blend. The output holds 3 and 30 in each case, but with the
        // mask unset these must be ignored in favour of the base.
        SetValueArrayMask(output.mask(), c.outputWritten);
        ValueArrayLayerBlend(base.array(), layer.array(), layer.mask(), c.additive, output.array(), output.mask(),
                             c.weight);
        EXPECT_FLOAT_EQ(output.array().m_FloatValues[0], c.expectedFloat);
        EXPECT_TRUE(output.mask().m_FloatValues[0]);
        EXPECT_EQ(output.array().m_IntValues[0], c.expectedInt);
        // After the call the int flag tells whether the layer's int was taken, not whether the
        // slot holds a value. It is expected to be false in the half-weight and additive cases
        // even where it was set beforehand.
        EXPECT_EQ(output.mask().m_IntValues[0], c.expectedIntFlag);
        EXPECT_FALSE(output.array().m_BoolValues[0]); // triggers are never blended
    }
}

TEST(ValueArray, BlendsRotationsAlongTheShortWayWhenLayering)
{
    const float half = 0.70710678f;
    Values base({ValueType::kQuaternion}), layer({ValueType::kQuaternion}), output({ValueType::kQuaternion});
    base.array().m_QuaternionValues[0] = {0, 0, 0, 1};
    // 90 degrees about z, stored with the opposite sign: the blend must not swing the long way round.
    layer.array().m_QuaternionValues[0] = {0, 0, -half, -half};
    SetValueArrayMask(layer.mask(), true);
    // Halfway from identity to 90 degrees is 45 degrees, so z is sin 22.5 = 0.3827 and w is cos
    // 22.5 = 0.9239. Without the sign flip a normalised mix would give about {0, 0, -0.924,
    // 0.383}, which is 135 degrees the other way.
    ValueArrayLayerBlend(base.array(), layer.array(), layer.mask(), false, output.array(), output.mask(), 0.5f);
    ExpectNear4(output.array().m_QuaternionValues[0], {0, 0, 0.38268343f, 0.92387953f});

    // Additive: the layer rotation pulled toward identity by the weight, then applied.
    SetValueArrayMask(output.mask(), false);
    layer.array().m_QuaternionValues[0] = {0, 0, half, half};
    ValueArrayLayerBlend(base.array(), layer.array(), layer.mask(), true, output.array(), output.mask(), 1.0f);
    ExpectNear4(output.array().m_QuaternionValues[0], {0, 0, half, half});
}

TEST(ValueArray, RestoresTheValuesWhenADeltaIsTakenAndAddedBack)
{
    const float half = 0.70710678f;
    Values reference({ValueType::kPosition, ValueType::kQuaternion, ValueType::kFloat});
    reference.array().m_PositionValues[0] = {1, 2, 3, 0};
    reference.array().m_QuaternionValues[0] = {0, 0, half, half};
    reference.array().m_FloatValues[0] = 2;
    Values values({ValueType::kPosition, ValueType::kQuaternion, ValueType::kFloat});
    values.array().m_PositionValues[0] = {4, 4, 4, 0};
    values.array().m_QuaternionValues[0] = {0, 0, 1, 0};
    values.array().m_FloatValues[0] = 5;
    SetValueArrayMask(values.mask(), true);

    Values output({ValueType::kPosition, ValueType::kQuaternion, ValueType::kFloat});
    // Starting from a copy of the reference, reference + (values - reference) at full weight must
    // give back the values: for the first position lane 1 + (4 - 1) = 4.
    ValueArrayCopy(reference.array(), output.array());
    // Forms the difference itself, so it needs the original values and has to run before the
    // subtraction below changes them in place.
    ValueArrayAddWeightedDelta(values.array(), reference.array(), values.mask(), output.array(), 1.0f);
    ExpectNear4(output.array().m_PositionValues[0], {4, 4, 4, 0});
    ExpectNear4(output.array().m_QuaternionValues[0], {0, 0, 1, 0});
    EXPECT_FLOAT_EQ(output.array().m_FloatValues[0], 5);

    // Turns the values into differences in place: {4, 4, 4} - {1, 2, 3} = {3, 2, 1} and 5 - 2 = 3.
    // For rotations the difference is the turn from the reference: 180 degrees about z less 90
    // degrees leaves 90 degrees.
    ValueArraySubtractReference(reference.array(), values.mask(), values.array());
    ExpectNear4(values.array().m_PositionValues[0], {3, 2, 1, 0});
    ExpectNear4(values.array().m_QuaternionValues[0], {0, 0, half, half});
    EXPECT_FLOAT_EQ(values.array().m_FloatValues[0], 3);

    // The single-transform form applies the same rules to its own triple.
    Values transformValues({ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale});
    transformValues.array().m_PositionValues[0] = {4, 4, 4, 0};
    transformValues.array().m_QuaternionValues[0] = {0, 0, 1, 0};
    xform transform;
    transform.t = {1, 2, 3, 0};
    transform.q = {0, 0, half, half};
    // Position slot 0, rotation slot 0, and -1 for a transform without a scale value. The scale
    // slot must therefore keep the {1, 1, 1, 0} it was created with.
    ValueArrayTransformSubtract(ValueTransformIndices{0, 0, -1}, transform, transformValues.array());
    ExpectNear4(transformValues.array().m_PositionValues[0], {3, 2, 1, 0});
    ExpectNear4(transformValues.array().m_QuaternionValues[0], {0, 0, half, half});
    ExpectNear4(transformValues.array().m_ScaleValues[0], {1, 1, 1, 0});
}

TEST(ValueArray, TouchesOnlyFlaggedValuesWhenCopyingCombiningAndMapping)
{
    Values source({ValueType::kFloat, ValueType::kFloat, ValueType::kInt, ValueType::kBool});
    Values destination({ValueType::kFloat, ValueType::kFloat, ValueType::kInt, ValueType::kBool});
    source.array().m_FloatValues[0] = 1;
    source.array().m_FloatValues[1] = 2;
    source.array().m_IntValues[0] = 3;
    source.array().m_BoolValues[0] = true;
    source.mask().m_FloatValues[1] = true;
    source.mask().m_IntValues[0] = true;
    // Float 0 is unflagged and stays 0 although the source holds 1; float 1 and the int are
    // flagged and come across.
    ValueArrayMaskedCopy(source.array(), destination.array(), source.mask());
    EXPECT_EQ(destination.array().m_FloatValues[0], 0);
    EXPECT_EQ(destination.array().m_FloatValues[1], 2);
    EXPECT_EQ(destination.array().m_IntValues[0], 3);
    EXPECT_FALSE(destination.array().m_BoolValues[0]); // bools are not masked

    // The unmasked copy takes every group, bools included, so the bool that the masked copy left
    // behind arrives now.
    ValueArrayCopy(source.array(), destination.array());
    EXPECT_TRUE(destination.array().m_BoolValues[0]);

    destination.mask().m_FloatValues[0] = true;
    // The second mask is the one changed. For float 0, float 1 and the int, destination {1, 0, 0}
    // or source {0, 1, 1} gives {1, 1, 1}; the "and" that follows cuts this to {0, 1, 1}, and
    // inverting gives {1, 0, 0}.
    OrValueArrayMask(source.mask(), destination.mask());
    EXPECT_TRUE(destination.mask().m_FloatValues[0] && destination.mask().m_FloatValues[1]);
    AndValueArrayMask(source.mask(), destination.mask());
    EXPECT_FALSE(destination.mask().m_FloatValues[0]);
    EXPECT_TRUE(destination.mask().m_FloatValues[1]);
    InvertValueArrayMask(destination.mask());
    EXPECT_TRUE(destination.mask().m_FloatValues[0]);
    EXPECT_FALSE(destination.mask().m_IntValues[0]);

    // Mapped copy: destination entry 0 <- source entry 1, entry 1 unmapped, entry 2 <- a float (type
    // mismatch, skipped), entry 3 <- the bool.
    Values mapped({ValueType::kFloat, ValueType::kFloat, ValueType::kInt, ValueType::kBool});
    // One element for each destination entry, holding a source entry number. These are entry
    // numbers in the constants, not group slots: entry 2 is the int in slot 0 and entry 3 the bool
    // in slot 0, which is why both constants are passed along.
    const int32_t map[] = {1, -1, 0, 3};
    ValueArrayCopyByMap(source.constant(), source.array(), mapped.constant(), mapped.array(), map);
    EXPECT_EQ(mapped.array().m_FloatValues[0], 2);
    EXPECT_EQ(mapped.array().m_FloatValues[1], 0);
    EXPECT_EQ(mapped.array().m_IntValues[0], 0);
    EXPECT_TRUE(mapped.array().m_BoolValues[0]);

    // Source-indexed: source entry 0 -> destination entry 1.
    Values bySource({ValueType::kFloat, ValueType::kFloat, ValueType::kInt, ValueType::kBool});
    // Here the index is the source entry and the element the destination entry. The same numbers
    // read the default way round would put source entry 1, the value 2, into destination float 0,
    // so the check that this float stays 0 tells the two directions apart.
    const int32_t sourceMap[] = {1, -1, 2, -1};
    ValueArrayCopyByMap(source.constant(), source.array(), bySource.constant(), bySource.array(), sourceMap,
                        ValueMapIndexedBy::kSource);
    EXPECT_EQ(bySource.array().m_FloatValues[1], 1);
    EXPECT_EQ(bySource.array().m_FloatValues[0], 0);
    EXPECT_EQ(bySource.array().m_IntValues[0], 3);
}

// A mask laid out by hand against a created one (its groups one after another in a single block):
// every whole-mask operation must give both the same flags.
TEST(ValueArray, CombinesMasksAlikeWhetherOrNotTheirGroupsShareABlock)
{
    // Source flags: the second position, the scale, the second float and the int; destination: the
    // first position and the rotation.
    const auto fill = [](ValueArrayMask& m, bool source)
    {
        // The created masks live through all the cases, so each fill starts from a cleared mask.
        // Otherwise the flags left by "set" would still be there when "or" runs.
        SetValueArrayMask(m, false);
        m.m_PositionValues[source ? 1 : 0] = true;
        (source ? m.m_ScaleValues : m.m_QuaternionValues)[0] = true;
        m.m_FloatValues[1] = source;
        m.m_IntValues[0] = source;
    };
    struct Case
    {
        const char* name;
        // A plain function pointer; lambdas convert to it only while they capture nothing, so a
        // case has to work on its two parameters alone.
        void (*run)(const ValueArrayMask& source, ValueArrayMask& destination);
        std::vector<bool> want; // positions, rotation, scale, floats, int
    };
    constexpr bool T = true, F = false;
    // No flag is set on both sides, so "and" must clear everything. "or" gives the union of four
    // source flags and two destination flags, six in all, and "copy" leaves the source flags
    // without a trace of the destination's.
    const Case cases[] = {
        {"set", [](const ValueArrayMask&, ValueArrayMask& d) { SetValueArrayMask(d, true); },
         {T, T, T, T, T, T, T, T, T, T, T}},
        {"or", [](const ValueArrayMask& s, ValueArrayMask& d) { OrValueArrayMask(s, d); },
         {T, T, T, T, F, T, F, F, F, F, T}},
        {"and", [](const ValueArrayMask& s, ValueArrayMask& d) { AndValueArrayMask(s, d); },
         {F, F, F, F, F, F, F, F, F, F, F}},
        {"copy", [](const ValueArrayMask& s, ValueArrayMask& d) { CopyValueArrayMask(s, d); },
         {F, T, F, T, F, T, F, F, F, F, T}},
    };
    Values source(kLaidTypes);
    Values destination(kLaidTypes);
    for (const Case& c : cases)
    {
        // Takes over the counts alone. The flags start out false and are written by the same fill
        // as those of the created mask, which gives both layouts equal input.
        LaidMask laidSource(source.mask());
        LaidMask laidDestination(destination.mask());
        fill(source.mask(), true);
        fill(laidSource.mask, true);
        fill(destination.mask(), false);
        fill(laidDestination.mask, false);
        c.run(source.mask(), destination.mask());
        c.run(laidSource.mask, laidDestination.mask);
        EXPECT_EQ(FlagsOf(destination.mask()), c.want) << c.name << " (one block)";
        EXPECT_EQ(FlagsOf(laidDestination.mask), c.want) << c.name << " (groups apart)";
    }
}

// Requested values a pass left unwritten take the defaults (none without defaults); afterwards the
// mask marks what was written or not requested. Alike for a flat mask and one laid out by hand.
TEST(ValueArray, FillsOnlyRequestedUnwrittenValuesFromTheDefaults)
{
    struct Case
    {
        const char* name;
        bool allWritten;
        bool withDefaults;
        bool lastOnlyUnwritten; // the int alone, the last flag, past the first eight
        std::vector<bool> want;
    };
    constexpr bool T = true, F = false;
    // A flag ends up as written or not requested. In "some unwritten" the first position was
    // written, and the scale and first float were not requested, so those three are true. Values
    // filled from the defaults keep a false flag, and the outcome for the mask is the same without
    // defaults.
    const Case cases[] = {
        {"all written", true, true, false, {T, T, T, T, T, T, T, T, T, T, T}},
        {"some unwritten", false, true, false, {T, F, F, T, T, F, F, F, F, F, F}},
        {"no defaults", false, false, false, {T, F, F, T, T, F, F, F, F, F, F}},
        {"only the last unwritten", false, true, true, {T, T, T, T, T, T, T, T, T, T, F}},
    };
    for (const Case& c : cases)
        for (const bool laid : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (laid ? " (groups apart)" : " (one block)"));
            Values defaults(kLaidTypes);
            Values requested(kLaidTypes);
            Values result(kLaidTypes);
            LaidMask laidRequested(requested.mask());
            LaidMask laidWritten(result.mask());
            // The array that receives the values is the same kind for both layouts; what varies is
            // which pair of masks describes it.
            ValueArrayMask& want = laid ? laidRequested.mask : requested.mask();
            ValueArrayMask& written = laid ? laidWritten.mask : result.mask();
            // Requested: all but the scale and the first float.
            SetValueArrayMask(want, true);
            want.m_ScaleValues[0] = false;
            want.m_FloatValues[0] = false;
            SetValueArrayMask(written, c.allWritten || c.lastOnlyUnwritten);
            if (c.lastOnlyUnwritten)
                written.m_IntValues[0] = false;
            // Set last so that the first position counts as written in every case, including those
            // whose mask was cleared just above.
            written.m_PositionValues[0] = true;
            defaults.array().m_PositionValues[1] = float4{1, 2, 3, 0};
            defaults.array().m_IntValues[0] = 9;
            // A trap value: the first float is not requested, so 8 must never reach the result,
            // even where the float is unwritten.
            defaults.array().m_FloatValues[0] = 8;
            FillUnwrittenValues(c.withDefaults ? &defaults.array() : nullptr, want, result.array(), written);
            EXPECT_EQ(FlagsOf(written), c.want);
            // The int is unwritten in every case but "all written", so it takes 9 whenever
            // defaults are given. The second position is also written in the last case, hence the
            // extra condition on it below.
            const bool filled = !c.allWritten && c.withDefaults;
            ExpectNear4(result.array().m_PositionValues[1],
                        filled && !c.lastOnlyUnwritten ? float4{1, 2, 3, 0} : float4{0, 0, 0, 0});
            EXPECT_EQ(result.array().m_IntValues[0], filled ? 9 : 0);
            EXPECT_EQ(result.array().m_FloatValues[0], 0); // not requested
        }
}

TEST(ValueArray, ReadsBackEqualWhenStoredAndWhenTheBlockIsCopied)
{
    Values values({ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale, ValueType::kFloat,
                   ValueType::kFloat, ValueType::kInt, ValueType::kBool, ValueType::kTrigger, ValueType::kPosition});
    ValueArray& array = values.array();
    // Slot 1 belongs to the last type in the list, not the second: slots number the values within
    // a group. The bool in slot 1 is likewise the trigger.
    array.m_PositionValues[1] = {1, 2, 3, 4};
    array.m_QuaternionValues[0] = {0.5f, 0.5f, 0.5f, 0.5f};
    array.m_ScaleValues[0] = {2, 2, 2, 0};
    array.m_FloatValues[1] = 7.5f;
    array.m_IntValues[0] = -3;
    array.m_BoolValues[1] = true;

    // ASSERT needs a function returning void and leaves just this lambda when it fails. It guards
    // the slot reads that follow; the test itself carries on after the call.
    const auto expectEqual = [&](const ValueArray& read)
    {
        ASSERT_EQ(read.m_PositionCount, 2u);
        ASSERT_EQ(read.m_BoolCount, 2u);
        EXPECT_EQ(read.m_PositionValues[1], (float4{1, 2, 3, 4}));
        EXPECT_EQ(read.m_QuaternionValues[0], (float4{0.5f, 0.5f, 0.5f, 0.5f}));
        EXPECT_EQ(read.m_ScaleValues[0], (float4{2, 2, 2, 0}));
        EXPECT_EQ(read.m_FloatValues[1], 7.5f);
        EXPECT_EQ(read.m_IntValues[0], -3);
        EXPECT_FALSE(read.m_BoolValues[0]);
        EXPECT_TRUE(read.m_BoolValues[1]);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(read.m_ScaleValues.Get()) % 16, 0u);
    };

    size_t size = 0;
    // Hands back one block together with its size. Both this block and the copy are released by
    // the test under the label they were allocated with.
    void* stored = BuildBlob(array, kMemTest, size);
    expectEqual(*static_cast<ValueArray*>(stored));

    // One block copy to a fresh 16-aligned place reads the same through its offsets.
    void* copy = QUARN_MALLOC_ALIGNED(kMemTest, size, 16);
    memcpy(copy, stored, size);
    // Overwrites the first block before the copy is read. An offset that still led into the old
    // block would find 0xCD bytes instead of the expected values.
    memset(stored, 0xCD, size);
    expectEqual(*static_cast<ValueArray*>(copy));
    QUARN_FREE(kMemTest, copy);
    QUARN_FREE(kMemTest, stored);

    // An empty constant's array is a header alone, with six empty groups.
    memory::HeapAllocator heap(kMemAnimation);
    // A null constant is accepted and treated like an empty one: the result is a real array that
    // has to be destroyed, not null.
    ValueArray* empty = CreateValueArray(nullptr, heap);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_PositionCount + empty->m_QuaternionCount + empty->m_ScaleCount + empty->m_FloatCount +
                  empty->m_IntCount + empty->m_BoolCount,
              0u);
    EXPECT_TRUE(empty->m_PositionValues.IsNull() && empty->m_BoolValues.IsNull() && empty->m_IntValues.IsNull());
    DestroyValueArray(empty, heap);
}

TEST(ValueArray, FitsItsBlockExactlyWhenCarvedInPlace)
{
    // A caller that sizes one buffer for several arrays: the in-place allocator must hand out exactly
    // the computed size, and a buffer one byte short gives null.
    Values values({ValueType::kPosition, ValueType::kFloat, ValueType::kBool});
    // Header, one four-float position, one float and one bool. The groups follow each other from
    // the strictest alignment to the loosest, so no padding lies between them and the sum is
    // exact.
    const uint64_t size = sizeof(ValueArray) + 16 + 4 + 1;
    // Aligned so that the array can begin at the first byte; an offset start would cost padding
    // and the exact size would no longer do. The spare 32 bytes cover the 21 needed behind the
    // header.
    alignas(64) uint8_t buffer[sizeof(ValueArray) + 32];
    memory::InPlaceAllocator exact(buffer, size);
    EXPECT_NE(CreateValueArray(&values.constant(), exact), nullptr);
    EXPECT_EQ(exact.GetCursor(), buffer + size);
    // Starts over at the beginning of the same buffer, so the first array must not be used from
    // here on. Neither needs destroying, as the memory belongs to the stack.
    memory::InPlaceAllocator shortBuffer(buffer, size - 1);
    EXPECT_EQ(CreateValueArray(&values.constant(), shortBuffer), nullptr);

    // The float-only form holds the float group alone.
    memory::HeapAllocator heap(kMemAnimation);
    // The constant also lists a position and a bool, yet these must get neither a count nor a
    // pointer.
    ValueArray* floats = CreateFloatValueArray(&values.constant(), heap);
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats->m_FloatCount, 1u);
    EXPECT_EQ(floats->m_FloatValues[0], 0.0f);
    EXPECT_EQ(floats->m_PositionCount + floats->m_BoolCount, 0u);
    EXPECT_TRUE(floats->m_PositionValues.IsNull());
    DestroyValueArray(floats, heap);
}

namespace ValueArrayTestsDetail
{
// A record holding a value array as an asset would, read into a chained allocator.
struct StoredValues
{
    OffsetPtr<ValueArray> m_Values;
    // Has to be set before a transfer, because Transfer dereferences it without a test. When
    // reading, the array comes from this allocator, so it must outlive the record.
    memory::ChainedAllocator* m_Allocator = nullptr;
    static const char* GetTypeString() { return "StoredValues"; }
    // One body serves both writing and reading, which keeps the two sides in the same field order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferValueArrayStreamed(m_Values, transfer, *m_Allocator);
    }
};
} // namespace ValueArrayTestsDetail

TEST(ValueArray, ReadsBackEqualWhenWrittenInTheStreamedForm)
{
    Values values({ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale, ValueType::kFloat, ValueType::kInt,
                   ValueType::kBool, ValueType::kTrigger});
    values.array().m_PositionValues[0] = {1, 2, 3, 9}; // the fourth lane is not stored
    values.array().m_QuaternionValues[0] = {0.5f, 0.5f, 0.5f, 0.5f};
    values.array().m_FloatValues[0] = 4.5f;
    values.array().m_IntValues[0] = -7;
    values.array().m_BoolValues[1] = true;

    // Declared ahead of both records, so it is destroyed after them. The array that is read back
    // lives in it and is not destroyed separately.
    memory::ChainedAllocator chain(kMemAnimation);
    StoredValues written;
    // The record only points at the array here; Values still owns and frees it.
    written.m_Values.Set(&values.array());
    written.m_Allocator = &chain;
    dynamic_array<uint8_t> bytes(kMemTest);
    {
        StreamedBinaryWrite write;
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        write.Transfer(written, "Base");
        // Completes the output before the size is checked. The expected sum is 24 + 40 + 4 + 4 + 2
        // + 2 = 76 bytes, where the last two bring the bools up to a multiple of four.
        write.GetCachedWriter().CompleteWriting();
    }
    // Six counts, 3 + 4 + 3 floats, a float, an int, two bools and two bytes of padding.
    EXPECT_EQ(bytes.size(), 6 * 4 + 10 * 4 + 4 + 4 + 2 + 2u);

    StoredValues read;
    read.m_Allocator = &chain;
    {
        StreamedBinaryRead reader(0, kMemTest);
        MemoryCacheReader source(bytes);
        reader.GetCachedReader().InitRead(source, 0, bytes.size());
        reader.Transfer(read, "Base");
        // The reader has to end exactly at the last byte. If it did not step over the padding it
        // would stop at 74 and misplace whatever followed the array in a larger record.
        EXPECT_EQ(reader.GetCachedReader().End(), bytes.size());
    }
    ASSERT_FALSE(read.m_Values.IsNull());
    const ValueArray& array = *read.m_Values;
    ASSERT_EQ(array.m_PositionCount, 1u);
    // The 9 written to the fourth lane is gone: three lanes are stored, and the fourth comes back
    // as 0. The scale is stored in three lanes too and gets its 0 the same way.
    EXPECT_EQ(array.m_PositionValues[0], (float4{1, 2, 3, 0}));
    EXPECT_EQ(array.m_QuaternionValues[0], (float4{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(array.m_ScaleValues[0], (float4{1, 1, 1, 0}));
    EXPECT_EQ(array.m_FloatValues[0], 4.5f);
    EXPECT_EQ(array.m_IntValues[0], -7);
    ASSERT_EQ(array.m_BoolCount, 2u);
    EXPECT_TRUE(array.m_BoolValues[1]);
    // The stream itself has no such alignment, so this checks that reading places the vector
    // groups on 16-byte boundaries again.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.m_ScaleValues.Get()) % 16, 0u);
}
