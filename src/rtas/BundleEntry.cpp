// The bundle's group factory under the name the library's entry (NewMachOPlugIn) calls. Only
// the bundle links it: test programs bring their own.

#include "PlugInEntry.h"
#include "TemplateNoUIGroup.h"

CProcessGroupInterface* CreateProcessGroup()
{
    return createProcessGroup();
}
