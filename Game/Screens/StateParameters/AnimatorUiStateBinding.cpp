/*
 * Gives a new binding an empty rule list before the base constructor runs.
 */
#include "Game/Screens/StateParameters/AnimatorUiStateBinding.h"

namespace Brenvik
{
void AnimatorUiStateBinding::Ctor()
{
    rules = ScriptRuntime::New<System::Collections::Generic::List<UiStateParameterRule>>();
    System::Object::Ctor();
}
} // namespace Brenvik
