#pragma once
// Plain, synchronous file operations on named documents in one folder: the cloud documents folder when
// the cloud preference store found the cloud document store available before the first use, otherwise
// the persistent data folder. The choice is made on the first use and never revisited (nothing in the
// library runs CloudPrefs.Refresh, so the local folder is the usual one). A document name is joined to
// the folder (a rooted name replaces it). File errors reach the caller as the class library's
// exceptions; a missing file is none for Exists, Delete, ReadBytes and ReadText. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanFiles
{
using ScriptRuntime::Ref;

class LocalDocumentFolder : public System::Object
{
    SCRIPT_CLASS(LocalDocumentFolder, System::Object)

public:
    void Ctor(Ref<System::String> root);

    bool Exists(Ref<System::String> name);
    bool Delete(Ref<System::String> name);
    virtual bool WriteBytes(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes);
    // UTF-8 without a byte-order mark.
    virtual bool WriteText(Ref<System::String> name, Ref<System::String> text);
    // Null when the file does not exist.
    Ref<System::Array<uint8_t>> ReadBytes(Ref<System::String> name);
    Ref<System::String> ReadText(Ref<System::String> name);
    // The full paths of the files directly in Root.
    Ref<System::Array<System::String>> ListFiles();

    Ref<System::String> Root;

protected:
    Ref<System::String> PathOf(const Ref<System::String>& name) const;
};

// The cloud documents folder: a document already in the cloud is written in place; a new one is
// written into the persistent data folder and handed to the plugin, which moves it into the cloud
// (the result is the plugin's).
class CloudDocumentFolder : public LocalDocumentFolder
{
    SCRIPT_CLASS(CloudDocumentFolder, LocalDocumentFolder)

public:
    bool WriteBytes(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes) override;
    bool WriteText(Ref<System::String> name, Ref<System::String> text) override;
};

class DocumentStore : public System::Object
{
    SCRIPT_CLASS(DocumentStore, System::Object)

public:
    static bool Exists(Ref<System::String> name);
    static bool Delete(Ref<System::String> name);
    static bool WriteBytes(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes);
    static bool WriteText(Ref<System::String> name, Ref<System::String> text);
    static Ref<System::Array<uint8_t>> ReadBytes(Ref<System::String> name);
    static Ref<System::String> ReadText(Ref<System::String> name);
    static Ref<System::Array<System::String>> ListFiles();

    // The folder in use, chosen now unless it was before.
    static Ref<LocalDocumentFolder> get_Folder();
    // Tests: the next use chooses again.
    SCRIPT_HIDDEN static void ResetForTests();
};
} // namespace OstrevanFiles
