#pragma once
// The script module "Ostrevan.FileSystem.dll": the game maker's file-storage library (the back ends and
// their result objects, the save-file trailer and the seen versions, the cloud plugin's binding and
// receiver, the cloud preference store and the document store). It reaches the engine only through the
// engine's script API and the platform's cloud plugin.

namespace OstrevanFiles
{
// Registers the module's script classes (Libraries/FileSystem/Generated/OstrevanFileSystem.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library and the
// level model, before the game.
void RegisterFileSystemScripts();
} // namespace OstrevanFiles
