#include "Channel.h"

namespace bn {

Channel::Channel(const std::string& name, const std::string& fileName)
    : name(name), fileName(fileName)
{
}

} // namespace bn
