// The small types beside the engine's attributes: the type-inference rule's text, the API version,
// the moved-from record's layout as the engine reads it, and the script API's object stack.
#include "ScriptAPI/Core/AttributeSupportTypes.h"

#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace AttributeSupportTypesTests
{
using namespace ScriptRuntime;
using QuarnEngine::TypeInferenceRuleAttribute;
using QuarnEngine::TypeInferenceRules;

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

TEST(TypeInferenceRuleAttribute, RuleTextIsTheRulesNameOrTheGivenTextWhenConstructed)
{
    ScriptAPITests::EnsureCoreModuleScripts();
    struct Case
    {
        TypeInferenceRules rule;
        const char* text;
    };
    const Case cases[] = {
        {TypeInferenceRules::TypeNamedByFirstArgument, "TypeNamedByFirstArgument"},
        {TypeInferenceRules::TypeNamedBySecondArgument, "TypeNamedBySecondArgument"},
        {TypeInferenceRules::ArrayOfTypeNamedByFirstArgument, "ArrayOfTypeNamedByFirstArgument"},
        {TypeInferenceRules::FirstArgumentsOwnType, "FirstArgumentsOwnType"},
        {static_cast<TypeInferenceRules>(7), "7"}, // a value without a name reads as its number
    };
    for (const Case& c : cases)
    {
        Ref<TypeInferenceRuleAttribute> attribute = New<TypeInferenceRuleAttribute>(c.rule);
        EXPECT_EQ(Utf8(attribute->rule), c.text);
        EXPECT_EQ(Utf8(attribute->ToString()), c.text);
    }
    Ref<TypeInferenceRuleAttribute> given = New<TypeInferenceRuleAttribute>(SCRIPT_STR("custom rule"));
    EXPECT_EQ(Utf8(given->ToString()), "custom rule");
    // ToString is the registered override, so a call through the runtime's object reaches it.
    Ref<System::Object> plain = given;
    EXPECT_EQ(Utf8(plain->ToString()), "custom rule");

    Ref<QuarnEngine::ApiCompatibilityVersionAttribute> version =
        New<QuarnEngine::ApiCompatibilityVersionAttribute>(SCRIPT_STR("2.1"));
    EXPECT_EQ(Utf8(version->version), "2.1");
}

// The engine reads the record's fields by name at their registered offsets (a boxed copy's).
TEST(MovedFromAttributeData, FieldsRegisterInOrderAtTheirBoxedOffsets)
{
    using QuarnEngine::Scripting::APIUpdating::MovedFromAttributeData;
    ScriptAPITests::EnsureCoreModuleScripts();
    Class* cls = ClassOf<MovedFromAttributeData>();
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->IsValueType());
    struct Expected
    {
        const char* name;
        size_t offset;
    };
    const std::vector<Expected> expected = {
        {"className", offsetof(MovedFromAttributeData, className)},
        {"namespaceName", offsetof(MovedFromAttributeData, namespaceName)},
        {"assemblyName", offsetof(MovedFromAttributeData, assemblyName)},
        {"classChanged", offsetof(MovedFromAttributeData, classChanged)},
        {"namespaceChanged", offsetof(MovedFromAttributeData, namespaceChanged)},
        {"assemblyChanged", offsetof(MovedFromAttributeData, assemblyChanged)},
        {"automaticUpdate", offsetof(MovedFromAttributeData, automaticUpdate)},
    };
    ASSERT_EQ(cls->GetFields().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_STREQ(cls->GetFields()[i]->GetName(), expected[i].name);
        EXPECT_EQ(cls->GetFields()[i]->GetOffset(), static_cast<int32_t>(expected[i].offset + 16)) << expected[i].name;
    }
}

TEST(GenericStack, ItemsComeBackLastInFirstOutAndAnEmptyStackRaises)
{
    ScriptAPITests::EnsureCoreModuleScripts();
    Ref<QuarnEngine::GenericStack> stack = New<QuarnEngine::GenericStack>();
    EXPECT_EQ(stack->get_Count(), 0);
    std::vector<Ref<System::String>> pushed;
    for (int i = 0; i < 25; ++i) // past the first capacity, so the storage grows
    {
        pushed.push_back(System::String::FromUtf8(std::to_string(i)));
        stack->Push(pushed.back());
    }
    stack->Push(nullptr); // null is an item like any other
    EXPECT_EQ(stack->get_Count(), 26);
    EXPECT_TRUE(stack->Pop().IsNull());
    EXPECT_EQ(stack->Peek().Get(), pushed.back().Get());
    for (int i = 24; i >= 0; --i)
        EXPECT_EQ(stack->Pop().Get(), pushed[static_cast<size_t>(i)].Get()) << i;
    EXPECT_EQ(stack->get_Count(), 0);
    for (auto call : {+[](QuarnEngine::GenericStack& s) { s.Pop(); }, +[](QuarnEngine::GenericStack& s) { s.Peek(); }})
    {
        try
        {
            call(*stack);
            ADD_FAILURE() << "an empty stack answered";
        }
        catch (const ManagedException& exception)
        {
            EXPECT_TRUE(exception.Is<System::InvalidOperationException>());
        }
    }
    EXPECT_TRUE(IsInstanceOfClass(stack.Get(), ClassOf<System::Collections::Stack>())) << "a class-library stack";
}

// Popped and cleared items are no longer held; items still on a stack are, and a stack that holds
// its own holder is freed with it by the collector (its storage is traced).
TEST(GenericStack, StackHoldsOnlyWhatIsStillOnItAndItsCyclesAreCollected)
{
    ScriptAPITests::EnsureCoreModuleScripts();
    Ref<QuarnEngine::GenericStack> stack = New<QuarnEngine::GenericStack>();
    GCHandleNumber popped = 0;
    GCHandleNumber cleared = 0;
    GCHandleNumber kept = 0;
    {
        Ref<System::Object> a = System::String::FromUtf8("popped");
        Ref<System::Object> b = System::String::FromUtf8("cleared");
        popped = NewWeakHandle(a.Get());
        cleared = NewWeakHandle(b.Get());
        stack->Push(b);
        stack->Push(a);
    }
    stack->Pop();
    DrainDeferredReleases();
    EXPECT_EQ(GetHandleTarget(popped), nullptr);
    EXPECT_NE(GetHandleTarget(cleared), nullptr);
    stack->Clear();
    DrainDeferredReleases();
    EXPECT_EQ(GetHandleTarget(cleared), nullptr);

    {
        Ref<QuarnEngine::GenericStack> cycle = New<QuarnEngine::GenericStack>();
        cycle->Push(cycle);
        kept = NewWeakHandle(cycle.Get());
    }
    DrainDeferredReleases();
    EXPECT_NE(GetHandleTarget(kept), nullptr) << "the stack holds itself";
    CollectGarbage();
    EXPECT_EQ(GetHandleTarget(kept), nullptr) << "the collector sees the stack's items";
    for (GCHandleNumber handle : {popped, cleared, kept})
        FreeHandle(handle);
}
} // namespace AttributeSupportTypesTests
