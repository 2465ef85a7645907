#include "CControl.h"

namespace GUI {

const long kDefaultDoubleClickDelay = 500;

} // namespace GUI
