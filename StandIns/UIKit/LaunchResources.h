#pragma once
// Stands in for what UIKit makes of a bundle's launch resources, without drawing any of it: images
// found by name (the file "<name>.png" of the bundle; not decoded), an image view, the activity
// indicator view, a storyboard's initial view controller and a nib's first top-level view (each
// records the resource's name). The bundle is the information dictionary's folder when one is given,
// else the main bundle (StandIns/Foundation/MainBundle.h).
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>
#include <memory>

// Whether the bundle has "<name>.<type>".
bool LaunchBundleHasResource(const char* name, const char* type);

class UIImage
{
public:
    // The bundle's image of that name, or null.
    static std::unique_ptr<UIImage> Named(const char* name);
    // The image of the bundle's file "<name>.<type>", or null.
    static std::unique_ptr<UIImage> FromResource(const char* name, const char* type);
    const core::string& GetName() const { return m_Name; }

private:
    explicit UIImage(const char* name) : m_Name(name, kMemUtility) {}
    core::string m_Name;
};

class UIImageView : public UIView
{
public:
    using UIView::UIView;
    explicit UIImageView(std::unique_ptr<UIImage> image) { m_Image = std::move(image); }
    void SetImage(std::unique_ptr<UIImage> image) { m_Image = std::move(image); }
    const UIImage* GetImage() const { return m_Image.get(); }

private:
    std::unique_ptr<UIImage> m_Image;
};

class UIActivityIndicatorView : public UIView
{
public:
    explicit UIActivityIndicatorView(int32_t style) : m_Style(style) {}
    int32_t GetStyle() const { return m_Style; }
    void StartAnimating() { m_Animating = true; }
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }

private:
    int32_t m_Style;
    bool m_Animating = false;
};

// A storyboard's initial view controller (its view is the controller's own).
class StoryboardViewController : public UIViewController
{
public:
    explicit StoryboardViewController(const char* storyboard);
    const core::string& GetStoryboardName() const { return m_Storyboard; }

private:
    core::string m_Storyboard;
    UIView m_View;
};

// Null when the bundle has no "<storyboard>.storyboardc".
std::unique_ptr<StoryboardViewController> InstantiateInitialViewController(const char* storyboard);

// A nib's first top-level view.
class NibView : public UIView
{
public:
    explicit NibView(const char* nib) : m_Nib(nib, kMemUtility) {}
    const core::string& GetNibName() const { return m_Nib; }

private:
    core::string m_Nib;
};

// Null when the bundle has no "<nib>.nib".
std::unique_ptr<NibView> LoadNibFirstView(const char* nib);
