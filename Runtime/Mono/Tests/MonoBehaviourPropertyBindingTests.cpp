// The animation binding of script components: which curves bind, the enabled threshold in both
// directions, and its registration with an animation module for the behaviour class.
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MonoTests
{
using MonoBehaviourPropertyBindingTest = MonoFixture;

// FindAttribute gives the index of the bound property, 0 for the only one there is, or -1 when the
// curve doesn't bind.
TEST(MonoBehaviourPropertyBinding, BindsOnlyAFloatCurveNamedExactlyEnabled)
{
    const MonoBehaviourPropertyBinding binding;
    struct Case
    {
        const char* attribute;
        bool referenceCurve;
        int32_t expected;
    };
    // Letter case and a trailing space both count, a reference curve is refused even with the
    // right name, and a null name is answered with -1.
    const Case cases[] = {
        {"m_Enabled", false, 0}, {"m_enabled", false, -1}, {"m_Enabled ", false, -1},
        {"m_Enabled", true, -1}, {"", false, -1},          {nullptr, false, -1},
    };
    for (const Case& c : cases)
    {
        // The trace text can't be built from a null pointer, so the null case gets a printable
        // name.
        SCOPED_TRACE(c.attribute != nullptr ? c.attribute : "(null)");
        EXPECT_EQ(binding.FindAttribute(c.attribute, c.referenceCurve), c.expected);
    }
    // The property is described as a bool although its values pass through the float calls. Index
    // 1 is past the only property and has no type.
    EXPECT_STREQ(binding.GetValueType(0), "bool");
    EXPECT_EQ(binding.GetValueType(1), nullptr);
}

TEST_F(MonoBehaviourPropertyBindingTest, EnablesAboveTheThresholdInEitherDirectionAndReadsBackZeroOrOne)
{
    ::MonoBehaviour* behaviour = AddScript<Probe>(*MakeGameObject("Animated"));
    ASSERT_NE(behaviour, nullptr);
    const MonoBehaviourPropertyBinding binding;
    struct Case
    {
        float value;
        bool enabled;
    };
    // The size of the value counts, not its sign, so -1 enables. 0.001 itself isn't above the
    // threshold and disables, while 0.0011 enables. NAN compares false with everything and so
    // disables. From the second value to the seventh the expected state flips each time, so a
    // write that did nothing would be noticed.
    const Case cases[] = {{0.0005f, false}, {0.0011f, true}, {-0.0005f, false}, {-1.0f, true},
                          {0.001f, false},  {1.0f, true},    {-0.001f, false},  {NAN, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        binding.SetFloatValue(*behaviour, 0, c.value);
        EXPECT_EQ(behaviour->GetEnabled(), c.enabled);
        EXPECT_EQ(binding.GetFloatValue(*behaviour, 0), c.enabled ? 1.0f : 0.0f);
    }
}

// Keeps the last registration it was given, so the test can look at the type, the kind and the
// binding.
class RecordingAnimationModule : public IAnimationModule
{
public:
    void RegisterBinding(const TypeRecord* classType, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registeredType = classType;
        registeredKind = bindingKind;
        registered = binding;
    }
    void UnregisterBinding(int32_t bindingKind) override
    {
        // Only the kind that was registered clears the binding; the type and kind stay readable
        // afterwards.
        if (bindingKind == registeredKind)
            registered = nullptr;
    }
    const TypeRecord* registeredType = nullptr;
    int32_t registeredKind = -1;
    IAnimationBinding* registered = nullptr;
};

TEST(MonoBehaviourPropertyBinding, RegistersForTheBehaviourClassUnderKind24OnlyWithAnAnimationModule)
{
    // Class initialisation already ran without a module: nothing was made.
    ASSERT_EQ(GetAnimationModule(), nullptr);
    EXPECT_EQ(GetMonoBehaviourAnimationBinding(), nullptr);
    // Without a module, registering is a no-op and creates no binding.
    RegisterMonoBehaviourAnimationBinding();
    EXPECT_EQ(GetMonoBehaviourAnimationBinding(), nullptr);

    RecordingAnimationModule module;
    SetAnimationModule(&module);
    RegisterMonoBehaviourAnimationBinding();
    EXPECT_EQ(module.registeredType, ::MonoBehaviour::GetTypeStatic());
    EXPECT_EQ(module.registeredKind, MonoBehaviourPropertyBinding::kBindingKind);
    EXPECT_EQ(module.registered, GetMonoBehaviourAnimationBinding());
    // Needed beside the line above, which would also hold if both pointers were null.
    EXPECT_NE(module.registered, nullptr);

    // Comes while the module is still set, since the module has to be told to drop the binding
    // before the binding goes.
    UnregisterMonoBehaviourAnimationBinding();
    EXPECT_EQ(module.registered, nullptr);
    EXPECT_EQ(GetMonoBehaviourAnimationBinding(), nullptr);
    // The module lives on this test's stack, so the global pointer must be cleared before the test
    // returns.
    SetAnimationModule(nullptr);
}
} // namespace MonoTests
