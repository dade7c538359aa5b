/*
 * Forwards the static document calls to one folder object, which get_Folder picks on the first of
 * them and keeps. Both folder kinds share the path joining, reading, listing and deleting; they
 * differ in the two virtual writes, where the cloud folder sends a new document through the
 * persistent data folder and the plugin. A true result of a local write or delete means that no
 * exception was thrown, as failures there do not come back as false.
 */
#include "Libraries/FileSystem/Cloud/DocumentStore.h"

#include "Libraries/FileSystem/Cloud/CloudPluginBinding.h"
#include "Libraries/FileSystem/Cloud/CloudPrefs.h"
#include "ScriptAPI/Core/Application.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Path.h"

namespace OstrevanFiles
{
namespace DocumentStoreCpp
{
Ref<LocalDocumentFolder>& Chosen()
{
    static Ref<LocalDocumentFolder> s_Folder;
    return s_Folder;
}

// Writes in the persistent data folder, from where the plugin moves a new document into the cloud.
Ref<System::String> LocalPathOf(const Ref<System::String>& name)
{
    return System::IO::Path::Combine(QuarnEngine::Application::get_persistentDataPath(), name);
}
} // namespace DocumentStoreCpp

void LocalDocumentFolder::Ctor(Ref<System::String> root)
{
    Object::Ctor();
    // The cast moves the argument into the field, as std::move would.
    Root = static_cast<Ref<System::String>&&>(root);
}

Ref<System::String> LocalDocumentFolder::PathOf(const Ref<System::String>& name) const
{
    return System::IO::Path::Combine(Root, name);
}

bool LocalDocumentFolder::Exists(Ref<System::String> name)
{
    return System::IO::File::Exists(PathOf(name));
}

bool LocalDocumentFolder::Delete(Ref<System::String> name)
{
    // File::Delete accepts a missing file, so deleting the same name twice also returns true.
    System::IO::File::Delete(PathOf(name));
    return true;
}

bool LocalDocumentFolder::WriteBytes(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes)
{
    System::IO::File::WriteAllBytes(PathOf(name), bytes);
    return true;
}

bool LocalDocumentFolder::WriteText(Ref<System::String> name, Ref<System::String> text)
{
    System::IO::File::WriteAllText(PathOf(name), text);
    return true;
}

Ref<System::Array<uint8_t>> LocalDocumentFolder::ReadBytes(Ref<System::String> name)
{
    Ref<System::String> path = PathOf(name);
    // Checked first because ReadAllBytes throws for a missing file; one that vanishes between the
    // two calls still throws.
    return System::IO::File::Exists(path) ? System::IO::File::ReadAllBytes(path) : Ref<System::Array<uint8_t>>();
}

Ref<System::String> LocalDocumentFolder::ReadText(Ref<System::String> name)
{
    Ref<System::String> path = PathOf(name);
    return System::IO::File::Exists(path) ? System::IO::File::ReadAllText(path) : Ref<System::String>();
}

Ref<System::Array<System::String>> LocalDocumentFolder::ListFiles()
{
    // Subfolders are not searched. With a rooted Root the returned paths can be passed back as
    // names, since joining a rooted name yields that name.
    return System::IO::Directory::GetFiles(Root);
}

bool CloudDocumentFolder::WriteBytes(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes)
{
    // Exists looks in the cloud folder. The base write is called by its qualified name, because a
    // virtual call would come back into this method.
    if (Exists(name))
        return LocalDocumentFolder::WriteBytes(name, bytes);
    // The file has to be written before AddFileToCloud, which is given the name and no bytes.
    // Until the plugin has moved it, Exists stays false and another write takes this path again.
    System::IO::File::WriteAllBytes(DocumentStoreCpp::LocalPathOf(name), bytes);
    return CloudPluginBinding::AddFileToCloud(name);
}

bool CloudDocumentFolder::WriteText(Ref<System::String> name, Ref<System::String> text)
{
    if (Exists(name))
        return LocalDocumentFolder::WriteText(name, text);
    // Same order as in WriteBytes: the file first, then the plugin.
    System::IO::File::WriteAllText(DocumentStoreCpp::LocalPathOf(name), text);
    return CloudPluginBinding::AddFileToCloud(name);
}

Ref<LocalDocumentFolder> DocumentStore::get_Folder()
{
    Ref<LocalDocumentFolder>& folder = DocumentStoreCpp::Chosen();
    if (folder.IsNull())
        folder = CloudPrefs::DocumentStoreAvailable
                     ? ScriptRuntime::New<CloudDocumentFolder>(CloudPluginBinding::GetCloudDocumentsPath())
                     : ScriptRuntime::New<LocalDocumentFolder>(QuarnEngine::Application::get_persistentDataPath());
    return folder;
}

bool DocumentStore::Exists(Ref<System::String> name)
{
    return get_Folder()->Exists(name);
}

bool DocumentStore::Delete(Ref<System::String> name)
{
    return get_Folder()->Delete(name);
}

bool DocumentStore::WriteBytes(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes)
{
    return get_Folder()->WriteBytes(name, bytes);
}

bool DocumentStore::WriteText(Ref<System::String> name, Ref<System::String> text)
{
    return get_Folder()->WriteText(name, text);
}

Ref<System::Array<uint8_t>> DocumentStore::ReadBytes(Ref<System::String> name)
{
    return get_Folder()->ReadBytes(name);
}

Ref<System::String> DocumentStore::ReadText(Ref<System::String> name)
{
    return get_Folder()->ReadText(name);
}

Ref<System::Array<System::String>> DocumentStore::ListFiles()
{
    return get_Folder()->ListFiles();
}

void DocumentStore::ResetForTests()
{
    // Drops the folder object alone; the files stay.
    DocumentStoreCpp::Chosen() = Ref<LocalDocumentFolder>();
}
} // namespace OstrevanFiles
