#pragma once
// What the in-process plug-in tests share: the fixture data folder (written once per program
// and set as the data folder through the project-internal override) and a hosted plug-in made
// through the real entry, VSTPluginMain, linked into the test.
#include "VstHost.h"

#include <memory>
#include <string>

class PluginProcess;
class VstEffect;

namespace vsttest {

// The fixture data folder of this test program; written and made the data folder on the first
// call, removed when the program ends.
const std::string& fixtureFolder();

// A plug-in on the fixture folder, created through VSTPluginMain by the host library.
std::unique_ptr<rdx::vsthost::HostedPlugin> makePlugin();

// The plug-in object behind a hosted plug-in linked into the test, and its engine.
VstEffect& effectOf(rdx::vsthost::HostedPlugin& plugin);
PluginProcess& engineOf(rdx::vsthost::HostedPlugin& plugin);

}  // namespace vsttest
