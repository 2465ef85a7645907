// Linked into the plug-in's bundles only: when the bundle is loaded, the alert layer takes the X11
// alert window for alerts that neither a handler nor a host of ours takes. Nothing touches the
// display until an alert comes.

#include "Alert.h"
#include "AlertWindow.h"

namespace {

const bool installed = (platform::setAlertWindow(&platform::x11::showAlertWindow), true);

} // namespace
