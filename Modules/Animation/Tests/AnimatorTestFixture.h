#pragma once
// The fixture of the tests that drive animators from script code: the animation script image and the
// tests' own (AnimationTestScripts.h), an empty event record per test, the animators' graphs gone with
// the director's commands after each test, and the helpers to make animators and named assets.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Tests/AnimationTestScripts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

namespace AnimatorTestFixtures
{
// How many captured entries contain the text.
inline int CountContaining(const LogCapture& log, const char* text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.message.find(text) != core::string::npos;
    return count;
}

inline int32_t Hash(const char* text)
{
    return ::Animator::StringToHash(text);
}

class AnimatorFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnimatorFixture() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll", "AnimationTests.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        AnimationTests::Record::s_Events.clear();
    }
    // The animators' graphs, with their controller playables, go at the director's next commands.
    void TearDown() override
    {
        ScriptAPIFixture::TearDown();
        if (DirectorManager* director = GetDirectorManagerIfExists())
            director->ProcessCommands();
    }

    ::Animator& MakeAnimator(const char* name = "Door")
    {
        GameObject& go = MakeGameObject(name);
        return *static_cast<::Animator*>(AddComponent(go, ::Animator::GetTypeStatic()));
    }
    template <class T> T& Make(const char* name)
    {
        T* object = Object::Produce<T>();
        object->SetName(name);
        Keep(object);
        return *object;
    }
};
} // namespace AnimatorTestFixtures
