#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
namespace x11 {

// The alert window (platform::AlertWindow, Alert.h): a dialog of its own connection to the X
// display, made when an alert comes and closed with it, so that nothing touches the display
// before. Titled with the alert's title, it shows an AlertPicture and takes Return, keypad Enter
// and Escape, a click on OK and the window manager's close as the dismissal. It says it is a
// dialog (_NET_WM_WINDOW_TYPE_DIALOG) that stays above (_NET_WM_STATE_ABOVE; without a window
// manager it raises itself when covered) and, while the editor is shown, a transient of the
// editor's top-level window; it is centred on the monitor
// that holds the pointer (RandR's monitors, else the screen) and takes the keyboard focus once
// mapped.
//
// Any thread but the audio thread; one alert at a time per calling thread (the alert layer
// queues the others). Returns once the alert has been dismissed, by the user or as soon as
// dismissed() answers true, or the display has gone. dismissed is asked every 50 ms, on the
// calling thread and on the threads that watch its waits on the server (ServerWait): a dismissal
// ends whatever wait the alert is in within a fraction of a second, however slowly the server
// answers. False when no display can be reached (at once for no DISPLAY or a refused connection,
// after Connection::answerLimit for a server that moves no byte of its set-up or of a later
// answer for that long; a slow server that moves bytes is waited for), when a dismissal came
// before the window was made, or when no font can be had. A text the window cuts short is also
// written whole to standard error, as the alert layer writes the alerts it cannot show; such a
// text counts as shown then (true), so that it is not written twice.
bool showAlertWindow(const std::string& title, const std::string& text, const std::function<bool()>& dismissed);

// Any thread: the X window the editor is shown in now (the host's window of attachView, or a
// window of createHostedWindow that the host reparents), which alerts stay above. Forgetting a
// window other than the one noted changes nothing.
void noteEditorWindow(std::uint32_t window);
void forgetEditorWindow(std::uint32_t window);

// Any thread, for tests and tools: the alert window on screen now, from its first picture on
// the server until it is taken down; 0 for none.
std::uint32_t shownAlertWindow();

} // namespace x11
} // namespace platform
