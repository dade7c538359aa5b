#pragma once
// Attributes that only mark: the engine finds them by name in the core script class table and asks
// whether a class, member or assembly carries one. None holds anything.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
// On an assembly: it belongs to the editor, so the player does not load its scripts.
class AssemblyIsEditorAssembly final : public System::Attribute
{
    SCRIPT_CLASS(AssemblyIsEditorAssembly, System::Attribute)
};

// On a scriptable class: its assets are stored in binary form.
class PreferBinarySerialization final : public System::Attribute
{
    SCRIPT_CLASS(PreferBinarySerialization, System::Attribute)
};

// On a class: it extends a native engine class, and the engine creates one alongside it.
class ExtensionOfNativeClassAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ExtensionOfNativeClassAttribute, System::Attribute)
};

namespace Scripting
{
// On a class or member: kept even where nothing in script code refers to it.
class PreserveAttribute : public System::Attribute
{
    SCRIPT_CLASS(PreserveAttribute, System::Attribute)
};
} // namespace Scripting
} // namespace QuarnEngine
