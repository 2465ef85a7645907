// CNewFileSelector::create for a build without a windowing layer: there is no dialog to run.
// A layer with file dialogs (cocoa/) brings its own definition in this one's place.
#include "CFileSelector.h"

namespace GUI {

CNewFileSelector* CNewFileSelector::create(CFrame*, Style)
{
    return nullptr;
}

} // namespace GUI
