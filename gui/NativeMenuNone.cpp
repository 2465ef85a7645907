#include "NativeMenu.h"

// A build without a windowing layer has no menu to show.
namespace GUI {

long showNSContextMenu(COptionMenu*, COptionMenu** usedMenu)
{
    if (usedMenu)
        *usedMenu = nullptr;
    return -1;
}

} // namespace GUI
