#include "COptionMenu.h"

#include "CFrame.h"
#include "NativeMenu.h"

// The option menu's steps through the native menu (NativeMenu.h). A platform layer with menus of
// its own brings this file's operation in its place.
namespace GUI {

void COptionMenu::takeFocus()
{
    if (!parentFrame_)
        return;
    lastChosenIndex_ = -1;
    lastChosenMenu_ = nullptr;
    if (parentFrame_->getNativeView()) {
        COptionMenu* used = nullptr;
        const long index = showNSContextMenu(this, &used);
        if (index >= 0 && used) {
            lastChosenMenu_ = used;
            lastChosenIndex_ = index;
            used->setValue(float(index));
            if (listener_)
                listener_->valueChanged(used);
        }
    }
    parentFrame_->setFocusView(nullptr);
    endEdit();
}

} // namespace GUI
