#pragma once
// The document tree's walks over any depth: each keeps its open containers on a stack of its own, never
// the thread's, and raises InvalidOperationException on meeting a container that is already open (a
// container reachable from itself) instead of walking forever. Main thread, like the tree.
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <string>
#include <string_view>

namespace System::IO
{
class BinaryReader;
class BinaryWriter;
} // namespace System::IO

namespace Ostrevan
{
class JsonNode;

namespace JsonTreeWalk
{
// The compact text form (indent null), or the indented one under prefix.
void AppendText(JsonNode* root, std::u16string& output, const std::u16string* indent, std::u16string_view prefix);
void WriteBinary(JsonNode* root, System::IO::BinaryWriter* writer);
// One node of the binary form; an unknown tag raises System.Exception naming it, data cut short the
// reader's EndOfStreamException.
ScriptRuntime::Ref<JsonNode> ReadBinary(System::IO::BinaryReader* reader);
// Every node below root, each before its own children.
void CollectDescendants(JsonNode* root, System::Collections::Generic::List<JsonNode>& output);
} // namespace JsonTreeWalk
} // namespace Ostrevan
