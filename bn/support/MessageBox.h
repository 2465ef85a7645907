#pragma once

namespace bn {

// Any thread, the loader thread too. Shows an alert with `text` under `title` (either may be
// null, which reads as empty) through the platform's alert layer (platform/alert/Alert.h) and
// returns once it is dealt with: in the plug-in's alert window, once the user has dismissed it;
// without a display, at once. Never call it from the audio thread.
void messageBox(const char* text, const char* title);

}  // namespace bn
