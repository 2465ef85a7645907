#include "NativeTooltip.h"

// A build without a windowing layer shows no tooltip window.
namespace GUI {

void nsViewSetTooltip(CView*, const char*) {}
void nsViewRemoveTooltip(CView*, bool) {}

} // namespace GUI
