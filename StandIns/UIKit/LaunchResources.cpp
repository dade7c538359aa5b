/*
 * Looks each launch resource up in the information dictionary's folder before making its object,
 * so a missing file gives null; the object keeps the resource's name, not the path that was found.
 */
#include "StandIns/UIKit/LaunchResources.h"

#include "StandIns/Foundation/MainBundle.h"

bool LaunchBundleHasResource(const char* name, const char* type)
{
    core::string path;
    return PathForResource(name, type, InfoDictionary::Main().GetFolder(), path);
}

std::unique_ptr<UIImage> UIImage::Named(const char* name)
{
    return FromResource(name, "png");
}

std::unique_ptr<UIImage> UIImage::FromResource(const char* name, const char* type)
{
    if (!LaunchBundleHasResource(name, type))
        return nullptr;
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<UIImage>(new UIImage(name));
}

StoryboardViewController::StoryboardViewController(const char* storyboard) : m_Storyboard(storyboard, kMemUtility)
{
    // The view is a member, so this pointer is good only while the controller lives.
    view = &m_View;
}

std::unique_ptr<StoryboardViewController> InstantiateInitialViewController(const char* storyboard)
{
    if (!LaunchBundleHasResource(storyboard, "storyboardc"))
        return nullptr;
    return std::make_unique<StoryboardViewController>(storyboard);
}

std::unique_ptr<NibView> LoadNibFirstView(const char* nib)
{
    if (!LaunchBundleHasResource(nib, "nib"))
        return nullptr;
    return std::make_unique<NibView>(nib);
}
