#pragma once

#include <string>

namespace platform {
namespace objc {
class ClassRegistry;
class RuntimeClass;
} // namespace objc
} // namespace platform

namespace GUI {

// Makes the native layer's four run-time classes under names no other code in the registry
// uses yet, and disposes of them again (menu, view, text field, file-selector delegate):
//
//   view class            "GUI_NSView"                 under "NSView"       "_guiframe"
//   menu class            "GUI_NSMenu"                 under "NSMenu"       "_private"
//   text-field class      "GUI_NSTextField"            under "NSTextField"  "_textEdit"
//   file-selector class   "GUI_FileSelector_Delegate"  under "NSObject"     "_fileSelector"
//
// each with one pointer-sized instance variable. A name already taken gets "_1", "_2" ...
// after the base name, so that several plug-ins carrying this toolkit could share one
// registry. On Linux each plug-in has its own registry (its symbols are hidden), so the suffix
// appears only where a test makes a second set in the same registry.
//
// The view class gets its methods here (CocoaView.h); the menu class only the shared "dealloc";
// the file-selector delegate class its own (CocoaFileSelector.h); the text-field class gets
// its with the text fields.
// A class whose superclass is missing from the registry is not made (its handle stays null).
// Main thread only; instances must be gone before the set is destroyed.
class GenerateUniqueGUIClasses {
public:
    // Adds the native base classes to registry first when they are not there.
    explicit GenerateUniqueGUIClasses(platform::objc::ClassRegistry& registry);
    ~GenerateUniqueGUIClasses();
    GenerateUniqueGUIClasses(const GenerateUniqueGUIClasses&) = delete;
    GenerateUniqueGUIClasses& operator=(const GenerateUniqueGUIClasses&) = delete;

    platform::objc::RuntimeClass* viewClass() const { return viewClass_; }
    platform::objc::RuntimeClass* menuClass() const { return menuClass_; }
    platform::objc::RuntimeClass* textFieldClass() const { return textFieldClass_; }
    platform::objc::RuntimeClass* fileSelectorDelegateClass() const { return fileSelectorDelegateClass_; }

private:
    // Allocates, fills and registers the class under the first free name.
    platform::objc::RuntimeClass* generateUniqueClass(const std::string& baseName, const char* superclassName,
                                                      const char* ivarName);

    platform::objc::ClassRegistry& registry_;
    platform::objc::RuntimeClass* viewClass_ = nullptr;
    platform::objc::RuntimeClass* menuClass_ = nullptr;
    platform::objc::RuntimeClass* textFieldClass_ = nullptr;
    platform::objc::RuntimeClass* fileSelectorDelegateClass_ = nullptr;
};

// The process's classes, made in the process registry when the library is loaded and disposed
// of when it is unloaded.
extern GenerateUniqueGUIClasses gGenerateUniqueGUIClasses;

} // namespace GUI
