// Projectors from script code over their natives: the material read back (none, then the one set).
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Projector.h"

namespace ProjectorScriptTests
{
using ScriptRuntime::Ref;
using ScriptProjector = QuarnEngine::Projector;

// Adds nothing to the shared fixture; it gives the test below a suite name of its own.
class ProjectorScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(ProjectorScriptTest, TheMaterialIsTheProjectorsOwn)
{
    ::Projector* projector = Object::Produce<::Projector>();
    projector->Reset();
    Keep(projector);
    Ref<ScriptProjector> script = WrapperOf<ScriptProjector>(projector);
    // Nothing has set a material since Reset, so script code must read a null reference here.
    EXPECT_TRUE(script->get_material().IsNull());
    ::Material* material = ::Material::CreateMaterial("Thrown");
    Keep(material);
    projector->SetMaterial(material);
    Ref<QuarnEngine::Material> read = script->get_material();
    ASSERT_FALSE(read.IsNull());
    // The getter must lead back to the native handed to SetMaterial: a wrapper of some other
    // material would pass the null check above and fail here.
    EXPECT_TRUE(read == WrapperOf<QuarnEngine::Material>(material));
}
} // namespace ProjectorScriptTests
