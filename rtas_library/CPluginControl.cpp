/*
 * Holds the base control's id, two reserved getters that report zero, and the bounded copy derived
 * controls use to fill host text buffers.
 */
#include "CPluginControl.h"

#include <algorithm>
#include <cstring>

CPluginControl::CPluginControl(uint32_t id) : id_(id) {}

CPluginControl::~CPluginControl() = default;

uint32_t CPluginControl::GetID()
{
    return id_;
}

int32_t CPluginControl::GetReserved1()
{
    return 0;
}

int32_t CPluginControl::GetReserved2()
{
    return 0;
}

void CPluginControl::CopyText(char* buffer, int32_t length, const std::string& text)
{
    if (length < 0)
        return;
    const size_t n = std::min(text.size(), size_t(length));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}
