// The small core types: the epoch clock, the exception for destroyed engine objects and the spacing
// attribute, as script code and the engine reach them.
#include "ScriptAPI/Core/EpochClock.h"
#include "ScriptAPI/Core/MissingObjectReferenceException.h"
#include "ScriptAPI/Core/SpacingAttribute.h"

#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace CoreSmallTypesTests
{
using ScriptRuntime::Ref;

class CoreSmallTypesTest : public testing::Test
{
protected:
    void SetUp() override { ScriptAPITests::EnsureCoreModuleScripts(); }
    // The test body's local references are gone by now, so draining here lets their pending
    // releases finish before the next test starts.
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }
};

TEST_F(CoreSmallTypesTest, EpochIsTheStartOf1970InUtcWhenReadByName)
{
    // Read through the registered static field, as reflection and the engine see it.
    ScriptRuntime::Field* field = ScriptRuntime::ClassOf<QuarnEngine::EpochClock>()->FindField("s_Epoch");
    // These two stop the test on failure, because the lines below dereference the field and read
    // its static storage.
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->IsStatic());
    System::DateTime epoch = *static_cast<const System::DateTime*>(field->GetStaticAddress());
    EXPECT_EQ(epoch.get_Year(), 1970);
    EXPECT_EQ(epoch.get_Month(), 1);
    EXPECT_EQ(epoch.get_Day(), 1);
    // None of the four parts can be negative, so a sum of zero proves that each one is zero.
    EXPECT_EQ(epoch.get_Hour() + epoch.get_Minute() + epoch.get_Second() + epoch.get_Millisecond(), 0);
    EXPECT_EQ(epoch.get_Kind(), System::DateTimeKind::Utc);
    // Pins the raw number too, since a reader going through reflection may see 1 and not the C++
    // name.
    EXPECT_EQ(static_cast<int32_t>(epoch.get_Kind()), 1);

    System::DateTime now = QuarnEngine::EpochClock::get_now();
    EXPECT_EQ(now.get_Kind(), System::DateTimeKind::Local);
    // A loose bound that needs no exact date, yet fails if the clock returns the epoch or a
    // default DateTime.
    EXPECT_GT(now.get_Year(), 2000);
}

TEST_F(CoreSmallTypesTest, MissingObjectReferenceExceptionCarriesThePointerResultWhenMadeByAnyConstructor)
{
    // The literal is unsigned because it exceeds the int32_t maximum; as a signed result it is
    // -2147467261.
    const int32_t kPointerResult = static_cast<int32_t>(0x80004003u);
    Ref<QuarnEngine::MissingObjectReferenceException> plain = ScriptRuntime::New<QuarnEngine::MissingObjectReferenceException>();
    Ref<QuarnEngine::MissingObjectReferenceException> withMessage =
        ScriptRuntime::New<QuarnEngine::MissingObjectReferenceException>(SCRIPT_STR("gone"));
    Ref<QuarnEngine::MissingObjectReferenceException> withInner = ScriptRuntime::New<QuarnEngine::MissingObjectReferenceException>(
        SCRIPT_STR("outer"), Ref<System::Exception>(ScriptRuntime::New<System::Exception>()));
    // The raw pointers stay valid through the loop because the three references above still hold
    // the objects.
    for (auto* exception : {plain.Get(), withMessage.Get(), withInner.Get()})
    {
        EXPECT_EQ(exception->get_HResult(), kPointerResult);
        EXPECT_TRUE(ScriptRuntime::Is<System::SystemException>(exception));
    }
    // The default text is left open; it just has to exist.
    EXPECT_FALSE(plain->GetMessage()->ToUtf8().empty());
    EXPECT_EQ(withMessage->GetMessage()->ToUtf8(), "gone");
    EXPECT_FALSE(withInner->GetInnerException().IsNull());

    // Raised into script code, it is caught as itself.
    bool caught = false;
    try
    {
        ScriptRuntime::Raise(withMessage);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // The C++ exception wraps the script one, so the type test looks at the script object
        // inside. The flag stays false both when nothing is thrown and when another type arrives.
        caught = exception.Is<QuarnEngine::MissingObjectReferenceException>();
    }
    EXPECT_TRUE(caught);
}

TEST_F(CoreSmallTypesTest, SpacingAttributeHeightIsEightOrTheGivenValueWhenConstructed)
{
    // Compares the direct parent, so a class put in between would fail here.
    EXPECT_EQ(ScriptRuntime::ClassOf<QuarnEngine::SpacingAttribute>()->GetParent(),
              ScriptRuntime::ClassOf<QuarnEngine::PropertyAttribute>());
    EXPECT_EQ(ScriptRuntime::New<QuarnEngine::SpacingAttribute>()->height, 8.0f);
    EXPECT_EQ(ScriptRuntime::New<QuarnEngine::SpacingAttribute>(20.5f)->height, 20.5f);
    // An explicit zero must stay zero and not be taken as "no height given", which would yield 8.
    EXPECT_EQ(ScriptRuntime::New<QuarnEngine::SpacingAttribute>(0.0f)->height, 0.0f);
}
} // namespace CoreSmallTypesTests
