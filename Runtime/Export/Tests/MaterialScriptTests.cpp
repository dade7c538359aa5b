// Materials made and driven from script code: the three constructors, vector values, the keyword list
// property and SetPass's refusal of passes the shader does not have.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "StandIns/ScriptRuntime/Array.h"

#include <string>
#include <vector>

namespace MaterialScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptMaterial = QuarnEngine::Material;
using ScriptShader = QuarnEngine::Shader;

// Materials are created through the script constructors, then changed and read through either the
// wrapper or the native behind it. Native fetches that engine object and also registers it with
// Keep, so tests call it even when they ignore the result. The tests cover construction and
// copying, vectors, keyword lists and SetPass, in that order. Refusals are recognised either by a
// raised script exception or by an entry in the fixture's log.
class MaterialScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    // The native behind a material made from script, destroyed after the test.
    ::Material& Native(const Ref<ScriptMaterial>& material)
    {
        ::Material& native = GetNativeOfScriptObject<::Material>(material.Get());
        Keep(&native);
        return native;
    }
    // Turns the script strings into standard ones, so that a whole list can be compared at once,
    // order included.
    static std::vector<std::string> Names(const Ref<System::Array<System::String>>& names)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < names->Length(); ++i)
            out.push_back((*names)[i]->ToUtf8());
        return out;
    }
};

TEST_F(MaterialScriptTest, AMaterialFromAShaderIsNamedAfterItAndACopyTakesTheSourcesValues)
{
    ::Shader* shader = Object::Produce<::Shader>();
    shader->SetName("Test/Tinted");
    Keep(shader);
    Ref<ScriptMaterial> made = ScriptRuntime::New<ScriptMaterial>(WrapperOf<ScriptShader>(shader));
    ::Material& native = Native(made);
    EXPECT_EQ(native.GetShader(), shader);
    EXPECT_STREQ(native.GetName(), "Test/Tinted");

    // Property names map to integer identifiers, and the calls below use the identifier in place
    // of the name.
    const int32_t glow = ScriptShader::PropertyToID(Text("_MaterialScriptGlow"));
    made->SetFloat(glow, 0.25f);
    made->set_renderQueue(2600);
    Ref<ScriptMaterial> copy = ScriptRuntime::New<ScriptMaterial>(made);
    ::Material& copied = Native(copy);
    // A copy must have a native of its own; sharing one would make the value checks below pass for
    // the wrong reason.
    EXPECT_NE(&copied, &native);
    EXPECT_STREQ(copied.GetName(), "Test/Tinted");
    EXPECT_EQ(copied.GetShader(), shader);
    EXPECT_FLOAT_EQ(copy->GetFloat(glow), 0.25f);
    EXPECT_EQ(copy->get_renderQueue(), 2600);
    // Changing the copy after reading it shows the values were duplicated, since the source must
    // still answer 0.25.
    copy->SetFloat(glow, 0.5f);
    EXPECT_FLOAT_EQ(made->GetFloat(glow), 0.25f) << "the copy owns its values";
}

TEST_F(MaterialScriptTest, ACopyOfNoMaterialRaisesAndAMaterialFromTextIsRefusedWithAnError)
{
    // The empty reference is typed so that the copying constructor is chosen, not the one taking a
    // shader or a string.
    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<ScriptMaterial>(Ref<ScriptMaterial>()); }).className,
              "NullReferenceException");

    // Construction from text does not raise: it logs an error and still yields a usable script
    // object with a native behind it.
    Ref<ScriptMaterial> fromText = ScriptRuntime::New<ScriptMaterial>(Text("Shader \"X\" { }"));
    ::Material& native = Native(fromText);
    EXPECT_TRUE(m_Log.HasEntryContaining("Trying to create a material from string - this is no longer supported."));
    EXPECT_EQ(native.GetShader(), ::Shader::GetDefaultShaderIfLoaded()) << "the error shader, when there is one";
}

TEST_F(MaterialScriptTest, VectorsSetByNameReadBackByIdentifierAndReachTheEngineMaterial)
{
    using QuarnEngine::Vector4;
    // A null shader is accepted here, unlike a null source material, and gives a material that can
    // hold values.
    Ref<ScriptMaterial> material = ScriptRuntime::New<ScriptMaterial>(Ref<ScriptShader>());
    ::Material& native = Native(material);
    const Ref<System::String> name = Text("_MaterialScriptPlane");
    const int32_t id = ScriptShader::PropertyToID(name);
    EXPECT_EQ(material->GetVector(id), (Vector4{0.0f, 0.0f, 0.0f, 0.0f})) << "a missing vector reads zero";

    // Each component crosses in its own place, the fourth included.
    const Vector4 plane{1.0f, -2.0f, 0.5f, -3.25f};
    // Four different values with mixed signs, so that swapped or dropped components can't go
    // unnoticed.
    material->SetVector(name, plane);
    EXPECT_EQ(material->GetVector(id), plane);
    const Vector4f stored = native.GetVector(id);
    EXPECT_EQ((Vector4{stored.x, stored.y, stored.z, stored.w}), plane);

    material->SetVector(id, Vector4{0.0f, 1.0f, 0.0f, 2.0f});
    EXPECT_EQ(material->GetVector(name), (Vector4{0.0f, 1.0f, 0.0f, 2.0f})) << "the identifier names the same value";
    Ref<ScriptMaterial> copy = ScriptRuntime::New<ScriptMaterial>(material);
    // Called only to have the copy's native destroyed after the test.
    Native(copy);
    EXPECT_EQ(copy->GetVector(id), (Vector4{0.0f, 1.0f, 0.0f, 2.0f})) << "a copy takes the vectors";
}

TEST_F(MaterialScriptTest, KeywordListsDropEmptyNamesAndReadBackInOrder)
{
    Ref<ScriptMaterial> material = ScriptRuntime::New<ScriptMaterial>(Ref<ScriptShader>());
    Native(material);
    EXPECT_EQ(material->get_shaderKeywords()->Length(), 0);

    // Four slots with three filled: the last stays null, so the list holds both an empty name and
    // a missing one, and neither may come back.
    Ref<System::Array<System::String>> names = System::Array<System::String>::New(4);
    (*names)[0] = Text("LIST_A");
    (*names)[1] = Text("");
    (*names)[2] = Text("LIST_B");
    material->set_shaderKeywords(names);
    EXPECT_EQ(Names(material->get_shaderKeywords()), (std::vector<std::string>{"LIST_A", "LIST_B"}));
    EXPECT_TRUE(material->IsKeywordEnabled(Text("LIST_B")));

    material->set_shaderKeywords(Ref<System::Array<System::String>>());
    EXPECT_EQ(material->get_shaderKeywords()->Length(), 0) << "null clears the list";
    EXPECT_FALSE(material->IsKeywordEnabled(Text("LIST_A")));
}

TEST_F(MaterialScriptTest, SetPassRefusesPassesOutsideTheSubshaderWithOneError)
{
    Ref<ScriptMaterial> material = ScriptRuntime::New<ScriptMaterial>(Ref<ScriptShader>());
    ::Material& native = Native(material);
    native.SetName("Plain");
    // Read from the material and not written as a number, since it depends on the shader the
    // material ended up with.
    const int32_t passes = material->get_passCount();
    // The pass below the first, the first one past the end, and one well past it.
    for (const int32_t pass : {-1, passes, passes + 3})
    {
        SCOPED_TRACE(pass);
        // Emptied for each pass, or the count of one entry below would include the errors of
        // earlier rounds.
        m_Log.Clear();
        EXPECT_FALSE(material->SetPass(pass));
        const std::string expected = "Trying to access pass " + std::to_string(pass) +
                                     ", but material 'Plain' subshader (0) has only " + std::to_string(passes) +
                                     " valid passes.";
        EXPECT_TRUE(m_Log.HasEntryContaining(expected.c_str()));
        ASSERT_EQ(m_Log.GetEntries().size(), 1u);
        // The entry must carry the identifier of the native material, which ties the message to
        // the object at fault.
        EXPECT_EQ(m_Log.GetEntries()[0].instanceID, native.GetInstanceID());
    }
    DestroySingleObject(&native);
    // The script object is still there but its native is gone, so even a pass index of 0 raises
    // instead of logging.
    EXPECT_EQ(RaisedBy([&] { material->SetPass(0); }).className, "NullReferenceException");
}
} // namespace MaterialScriptTests
