/*
 * Builds the content model's error text by plain concatenation and throws it as std::logic_error.
 */
#include "ContentError.h"

#include <stdexcept>

namespace bn {

void throwContentError(const char* classPrefix, const char* operation, const char* message,
                       const std::string& value)
{
    throw std::logic_error(std::string(classPrefix) + operation + message + value);
}

} // namespace bn
