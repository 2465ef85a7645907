/*
 * Passes text and title to the platform alert, turning null into empty.
 */
#include "MessageBox.h"

#include "Alert.h"

#include <string>

namespace bn {

void messageBox(const char* text, const char* title) {
    platform::showAlert(title ? title : "", text ? text : "");
}

}  // namespace bn
