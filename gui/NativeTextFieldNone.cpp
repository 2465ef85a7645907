#include "NativeTextField.h"

// A build without a windowing layer opens no field.
namespace GUI {

void* addNSTextField(CFrame*, CTextEdit*)
{
    return nullptr;
}

void moveNSTextField(void*, CTextEdit*) {}

void removeNSTextField(void*) {}

bool getNSTextFieldText(void*, char* buffer, std::int64_t maxSize)
{
    if (buffer && maxSize > 0)
        *buffer = 0;
    return true;
}

} // namespace GUI
