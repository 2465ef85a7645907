// The RTAS build's drag of a rhythm file out of the editor: until the Carbon layer drags files
// through the Drag Manager, a press and move on a drag label starts no drag.
#include "DragFile.h"

namespace GUI {

void DragFile(void*, const char*) {}

} // namespace GUI
