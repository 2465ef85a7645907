#pragma once

#include <string>

// The text of "AWParameters.txt", the Audio Unit wrapper's parameter mapping, made from the
// plug-in's own parameter table, rhythm table and kit names, so it cannot drift from them: all
// 77 parameters, id = VST index, in index order, in the plug-in's units.
std::string auParametersText();
