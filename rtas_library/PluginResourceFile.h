#pragma once

#include "MacCore.h"

#include <string>

// Makes the plug-in's resource file current for a scope (the process group's bundle map) and
// restores the previous one after. Without a loaded bundle the current file stays current, so
// a host or test that made its own map current is read instead.
class CPluginResourceScope {
public:
    CPluginResourceScope();
    ~CPluginResourceScope();
    CPluginResourceScope(const CPluginResourceScope&) = delete;
    CPluginResourceScope& operator=(const CPluginResourceScope&) = delete;

private:
    int16_t previous_ = 0;
    bool switched_ = false;
};

// From the current resource file. Missing or malformed resources give the empty string.
// 'vers': 6 bytes of numbers, then the short and the long version as length-prefixed strings.
std::string ReadVersionString(int16_t id, bool longVersion);
// 'STR#': a big-endian 16-bit count, then length-prefixed strings; index from 1.
std::string ReadIndexedString(int16_t listId, int32_t index);
