/*
 * Creates a crate with a lid below it and a note, keeps them for the object's lifetime, and
 * describes them as a bundle. The description holds plain pointers to these objects, so it must be
 * written while the CrateBundle still exists.
 */
#include "Tools/AssetBundleWriter/CrateBundle.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace
{
GameObject* MakeGameObject(const char* name)
{
    // The list of component names ends at the null entry.
    static const char* const kComponents[] = {"Transform", nullptr};
    return &CreateGameObjectWithComponents(name, false, 0, kComponents);
}
} // namespace

CrateBundle::CrateBundle()
    : m_Crate(MakeGameObject("Crate")), m_Lid(MakeGameObject("Lid")), m_Note(Object::Produce<PreloadData>())
{
    m_Lid->QueryTransform()->SetParent(m_Crate->QueryTransform(), Transform::SetParentMode::LocalValuesStay);
    m_Note->SetName("Note");
}

CrateBundle::~CrateBundle()
{
    // Takes the lid along, as it is the crate's child; destroying m_Lid here as well would destroy
    // it twice.
    DestroyObjectHighLevel(m_Crate);
    DestroySingleObject(m_Note);
}

AssetBundleDescription CrateBundle::Describe(const char* name) const
{
    AssetBundleDescription description;
    description.name = name;
    // "Crate" appears twice on purpose, for the game object and for the note.
    description.assets = {{"Crate", m_Crate}, {"Note", m_Note}, {"Crate", m_Note}};
    description.objects = {m_Crate, m_Crate->QueryTransform(), m_Lid, m_Lid->QueryTransform(), m_Note};
    // An explicit layout without name indices: names compare exactly, as written.
    description.pathFlags = 0;
    description.explicitDataLayout = true;
    return description;
}
