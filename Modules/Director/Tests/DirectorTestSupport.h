#pragma once
// The director tests' fixture: a script manager over the animation, audio, director and test modules,
// the game world playing, counting assets made as script assets, directors set up on inactive game
// objects and woken as a load wakes them, and frames of the director's update step and the late
// behaviour update.
#include "Modules/Director/PlayableDirector.h"
#include "Modules/Director/Tests/DirectorTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <functional>

namespace DirectorTests
{
class DirectorTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    DirectorTest();
    void SetUp() override;
    void TearDown() override;

    // A script asset of the class; its native object is destroyed after the test.
    template <class T> ScriptRuntime::Ref<T> MakeAsset()
    {
        return ScriptRuntime::Cast<T>(MakeScriptAsset(ScriptRuntime::TypeOf<T>()).Get());
    }
    ScriptRuntime::Ref<QuarnEngine::ScriptableObject> MakeScriptAsset(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<CountingAsset> MakeCountingAsset(double duration);
    static int32_t InstanceIDOf(System::Object* scriptObject);
    // A director on a new game object of that name, configured while the object is inactive, then
    // woken as loaded data is and the object activated.
    PlayableDirector& MakeDirector(const char* name, System::Object* asset,
                                   const std::function<void(PlayableDirector&)>& configure = {});
    // One frame: the director's update step of `delta` seconds, then the late behaviour update.
    static void Frame(float delta);

private:
    bool m_WasPlaying = false;
};
} // namespace DirectorTests
