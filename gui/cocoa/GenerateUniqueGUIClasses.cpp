/*
 * Builds the toolkit's four run-time classes in a registry when the library loads and disposes of
 * them when it unloads. The constructor first makes sure the native base classes exist, then
 * creates each class under a free name, and only then attaches methods to the classes actually
 * made. The destructor disposes of whichever handles are non-null.
 */
#include "GenerateUniqueGUIClasses.h"

#include "CocoaFileSelector.h"
#include "CocoaMenu.h"
#include "CocoaTextField.h"

#include "CocoaView.h"

#include "ClassRegistry.h"
#include "HeadlessView.h"

namespace GUI {

using platform::objc::ClassRegistry;
using platform::objc::RuntimeClass;

GenerateUniqueGUIClasses::GenerateUniqueGUIClasses(ClassRegistry& registry) : registry_(registry)
{
    // The superclass lookups in generateUniqueClass need "NSView" and the other base classes to be
    // registered already.
    platform::headless::registerViewClasses(registry);
    viewClass_ = generateUniqueClass("GUI_NSView", "NSView", "_guiframe");
    menuClass_ = generateUniqueClass("GUI_NSMenu", "NSMenu", "_private");
    textFieldClass_ = generateUniqueClass("GUI_NSTextField", "NSTextField", "_textEdit");
    fileSelectorDelegateClass_ = generateUniqueClass("GUI_FileSelector_Delegate", "NSObject", "_fileSelector");
    if (viewClass_)
        addViewMethods(viewClass_);
    if (menuClass_) {
        addSharedDealloc(menuClass_);
        addMenuMethods(menuClass_);
    }
    if (textFieldClass_)
        addTextFieldMethods(textFieldClass_);
    if (fileSelectorDelegateClass_)
        addFileSelectorDelegateMethods(fileSelectorDelegateClass_);
}

GenerateUniqueGUIClasses::~GenerateUniqueGUIClasses()
{
    for (RuntimeClass* cls : {menuClass_, viewClass_, textFieldClass_, fileSelectorDelegateClass_})
        if (cls)
            registry_.disposeClassPair(cls);
}

RuntimeClass* GenerateUniqueGUIClasses::generateUniqueClass(const std::string& baseName, const char* superclassName,
                                                            const char* ivarName)
{
    RuntimeClass* superclass = registry_.lookUpClass(superclassName);
    if (!superclass)
        return nullptr;
    std::string name = baseName;
    RuntimeClass* cls = nullptr;
    // Every try starts again from the base name. A name that another class holds without having
    // registered it yet is passed over too.
    for (int n = 1; !cls; ++n) {
        if (!registry_.lookUpClass(name))
            cls = registry_.allocateClassPair(superclass, name, 0);
        if (!cls)
            name = baseName + "_" + std::to_string(n);
    }
    // The ivar is added while the class is still unregistered.
    cls->addIvar(ivarName, sizeof(void*), alignof(void*));
    registry_.registerClassPair(cls);
    return cls;
}

// Constructed during static initialisation, so the classes exist once the library is loaded.
GenerateUniqueGUIClasses gGenerateUniqueGUIClasses(platform::objc::processRegistry());

} // namespace GUI
