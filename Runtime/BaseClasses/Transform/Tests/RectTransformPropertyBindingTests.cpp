// The rectangle transform's animation binding: attribute look-up by name, reads and writes through
// the layout, and its registration with an animation module.
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/RectTransformPropertyBinding.h"

#include <gtest/gtest.h>

#include <memory>

namespace RectTransformPropertyBindingTestsLocal
{
// Sends unique_ptr's clean-up through DestroyBinding, because the binding comes from the engine's
// labelled allocator and a plain delete would not match it.
struct BindingDeleter
{
    void operator()(RectTransformPropertyBinding::Binding* binding) const
    {
        RectTransformPropertyBinding::DestroyBinding(binding);
    }
};
using BindingPtr = std::unique_ptr<RectTransformPropertyBinding::Binding, BindingDeleter>;

// Stands in for the animation module and remembers the last registration. It does not own the
// binding it points to.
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
        // Only the kind that was registered clears the pointer, so a null afterwards also shows
        // that Destroy passed the right kind.
        if (bindingKind == registeredKind)
            registered = nullptr;
    }
    const TypeRecord* registeredType = nullptr;
    int32_t registeredKind = -1;
    IAnimationBinding* registered = nullptr;
};

class RectTransformPropertyBindingTest : public ObjectModelTest
{
protected:
    // Builds an active rectangle without a parent. The recorder is attached before activation, and
    // the events of the set-up are thrown away so that a test counts just what its own writes
    // cause.
    RectTransform* MakeRect(const char* name)
    {
        GameObject* go = MakeBareGameObject(name);
        RectTransform* rect = static_cast<RectTransform*>(AddComponentForTest(*go, RectTransform::GetTypeStatic()));
        Add<RecorderComponent>(*go, name);
        go->Activate();
        TakeEvents();
        return rect;
    }
    int32_t CountDimensionMessages()
    {
        // Taking the events empties the log, so each call counts from the previous one. The prefix
        // test ignores the recorder's label after the message name.
        int32_t count = 0;
        for (const std::string& event : TakeEvents())
            count += event.rfind("OnRectTransformDimensionsChange", 0) == 0 ? 1 : 0;
        return count;
    }
    // A private binding for each test, separate from the process's one, so reads and writes need
    // no animation module.
    BindingPtr m_Binding{RectTransformPropertyBinding::CreateBinding()};
};
} // namespace RectTransformPropertyBindingTestsLocal

using RectTransformPropertyBindingTestsLocal::RectTransformPropertyBindingTest;

TEST_F(RectTransformPropertyBindingTest, BindsTheElevenLayoutAttributesByName)
{
    const char* const attributes[] = {"m_LocalPosition.z", "m_AnchoredPosition.x", "m_AnchoredPosition.y",
                                      "m_AnchorMin.x",     "m_AnchorMin.y",        "m_AnchorMax.x",
                                      "m_AnchorMax.y",     "m_SizeDelta.x",        "m_SizeDelta.y",
                                      "m_Pivot.x",         "m_Pivot.y"};
    EXPECT_EQ(m_Binding->GetCount(), 11);
    for (int32_t i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(attributes[i]);
        // The index is the position in CreateBinding's registration order, so this list must stay
        // in that order.
        EXPECT_EQ(m_Binding->FindAttribute(attributes[i], false), i);
        EXPECT_EQ(m_Binding->FindAttribute(attributes[i], true), -1) << "no reference curve binds";
        EXPECT_STREQ(m_Binding->GetValueType(i), "float");
    }
    // Near misses: a component that is not bound, a name without its component, a different letter
    // case and an empty name. Look-up needs the exact full name.
    for (const char* unknown : {"m_LocalPosition.x", "m_SizeDelta", "m_sizeDelta.x", ""})
    {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(m_Binding->FindAttribute(unknown, false), -1);
    }
    // Index 11 is one past the last attribute although the table has room for 16: the limit is the
    // count, not the capacity.
    EXPECT_EQ(m_Binding->GetValueType(11), nullptr);
    EXPECT_EQ(m_Binding->GetValueType(-1), nullptr);
}

TEST_F(RectTransformPropertyBindingTest, ChangesTheLayoutOnlyWhenAnimatedToANewValue)
{
    RectTransform* rect = MakeRect("Animated");
    const int32_t sizeX = m_Binding->FindAttribute("m_SizeDelta.x", false);
    EXPECT_EQ(m_Binding->GetFloatValue(*rect, sizeX), 100.0f);
    // Writing the present value makes the layout setter report no change, so no dimension message
    // goes out.
    m_Binding->SetFloatValue(*rect, sizeX, 100.0f);
    EXPECT_EQ(CountDimensionMessages(), 0);
    m_Binding->SetFloatValue(*rect, sizeX, 150.0f);
    EXPECT_EQ(CountDimensionMessages(), 1);
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(150.0f, 100.0f)) << "the other component is kept";
    // With no rectangle parent to stretch over, the width is the size delta itself, 150.
    EXPECT_FLOAT_EQ(rect->GetRect().width, 150.0f);

    const int32_t anchoredY = m_Binding->FindAttribute("m_AnchoredPosition.y", false);
    m_Binding->SetFloatValue(*rect, anchoredY, 12.0f);
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(0.0f, 12.0f));
    // Without a rectangle parent the anchored position and the local position coincide, so 12
    // shows up in both.
    EXPECT_EQ(rect->GetLocalPosition().y, 12.0f);
    // Moves the transform behind the layout's back; the anchored y is still 12 until the binding's
    // getter reads it and gets 30.
    rect->SetLocalPosition(Vector3f(0.0f, 30.0f, 0.0f));
    EXPECT_EQ(m_Binding->GetFloatValue(*rect, anchoredY), 30.0f) << "reading folds a direct move first";
    m_Binding->SetFloatValue(*rect, 99, 1.0f); // an unbound index does nothing
}

TEST_F(RectTransformPropertyBindingTest, KeepsTheLayoutPositionWhenDepthIsAnimated)
{
    RectTransform* rect = MakeRect("Deep");
    rect->SetAnchoredPosition(Vector2f(4.0f, 5.0f));
    const int32_t z = m_Binding->FindAttribute("m_LocalPosition.z", false);
    // The depth setter runs a layout afterwards, which puts x and y back at the pivot position.
    // They must come out as the anchored 4 and 5, with z left at -3.
    m_Binding->SetFloatValue(*rect, z, -3.0f);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(4.0f, 5.0f, -3.0f));
    EXPECT_EQ(m_Binding->GetFloatValue(*rect, z), -3.0f);
}

TEST_F(RectTransformPropertyBindingTest, RegistersWithTheAnimationModuleOnlyWhenOneExists)
{
    using namespace RectTransformPropertyBindingTestsLocal;
    // The module pointer is process-wide, so this test relies on none having been left set.
    ASSERT_EQ(GetAnimationModule(), nullptr);
    RectTransformPropertyBinding::Create();
    EXPECT_EQ(RectTransformPropertyBinding::Get(), nullptr) << "no animation module: no binding";

    RecordingAnimationModule module;
    SetAnimationModule(&module);
    RectTransformPropertyBinding::Create();
    ASSERT_NE(RectTransformPropertyBinding::Get(), nullptr);
    EXPECT_EQ(module.registered, RectTransformPropertyBinding::Get());
    EXPECT_EQ(module.registeredKind, 28);
    EXPECT_EQ(module.registeredType, RectTransform::GetTypeStatic());
    // Called while the module is still set; after SetAnimationModule(nullptr), Destroy would skip
    // the unregistering and module.registered would keep pointing at the deleted binding.
    RectTransformPropertyBinding::Destroy();
    EXPECT_EQ(RectTransformPropertyBinding::Get(), nullptr);
    EXPECT_EQ(module.registered, nullptr);
    // The module lives on this test's stack, so the global pointer is cleared before it goes out
    // of scope.
    SetAnimationModule(nullptr);
}
