#pragma once

#include <cstdint>

// The platform's text field in which a text edit is edited. Each build links one definition:
// the native layer's, else NativeTextFieldNone.cpp (which is never reached: a text edit opens a
// field only while its frame has a native view). GUI thread only.
namespace GUI {

class CFrame;
class CTextEdit;

// Opens a field over edit, showing its text, and makes it the window's focus; the handle is
// owned by the caller until removeNSTextField. frame is not used. Null when none opens.
void* addNSTextField(CFrame* frame, CTextEdit* edit);
// Places the field over edit's current size and visible part.
void moveNSTextField(void* field, CTextEdit* edit);
// Closes the field and lets go of the handle.
void removeNSTextField(void* field);
// Copies the field's text (UTF-8) into buffer: at most maxSize bytes with the terminating zero,
// cut between two characters. Always true.
bool getNSTextFieldText(void* field, char* buffer, std::int64_t maxSize);

} // namespace GUI
