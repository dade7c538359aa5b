#pragma once
// Fixture of the script API tests over engine objects placed in a scene (cameras, screens): the
// script API fixture, whose script wrappers are looked up as the class asked for (null when the
// object's script object is not one). Main thread.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace ExportTests
{
class ScriptSceneFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The object's script object as T; null when it has none or it is not a T.
    template <class T> ScriptRuntime::Ref<T> WrapperOf(Object* object)
    {
        return ScriptRuntime::As<T>(GetOrCreateScriptingWrapper(object));
    }
};
} // namespace ExportTests
