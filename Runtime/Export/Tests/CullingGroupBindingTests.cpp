// The culling group's finalizer check: a script group still holding its native group logs the error
// and destroys the group (which leaves the manager's list); one without a group raises. No script
// module defines CullingGroup, so a disposed property block, whose first field is also the native
// pointer, stands in for the script object.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Material.h"

#include <string>

namespace CullingGroupBindingTestsLocal
{
class CullingGroupBindingTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};
} // namespace CullingGroupBindingTestsLocal
using namespace CullingGroupBindingTestsLocal;

TEST_F(CullingGroupBindingTest, FinalizerLogsAndDestroysAGroupStillHeldAndRaisesWithoutOne)
{
    ScriptRuntime::Ref<QuarnEngine::MaterialPropertyBlock> holder = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
    holder->Dispose();
    ScriptingObjectPtr self = holder.Get();
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { CullingGroupBindings::FinalizerFailure(self); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "_quarn_self");

    CullingGroup* group = CullingGroup::Create();
    GetCullingGroupManager().AddCullingGroup(*group);
    const int32_t listed = GetCullingGroupManager().GetCullingGroupCount();
    ScriptingObjectWithIntPtrField<CullingGroup>(self).SetPtr(group);
    CullingGroupBindings::FinalizerFailure(self);
    ScriptingObjectWithIntPtrField<CullingGroup>(self).SetPtr(nullptr);
    EXPECT_EQ(GetCullingGroupManager().GetCullingGroupCount(), listed - 1);
    const std::string console = m_Log.GetConsoleText().c_str();
    EXPECT_NE(console.find("Culling group was not disposed. You have to call Dispose explicitly from the main thread. "
                           "This will likely result in a crash."),
              std::string::npos);
    EXPECT_NE(console.find("(Filename: Runtime/Export/Camera/CullingGroup.bindings Line: 70)"), std::string::npos);
    m_Log.Clear();
}
