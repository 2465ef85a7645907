#pragma once
// How a render through a plug-in bundle learns that its kit did not load: the plug-in says so
// only as it says it to its user, in its loader's message boxes (the samples it could not read,
// then the advice to re-install), shown on the loader thread as the load ends. A bundle that a
// program of ours loads hands its boxes to the program's alert layer (the process services), so
// the program sees them. A load ends, and shows its boxes, before the plug-in's close returns
// (the close waits for the loader thread): once the plug-in is closed, every box of its loads is
// in.
#include "Alert.h"

#include <memory>
#include <string>

namespace rdx::render {

class LoaderBoxes {
public:
    // Installs an alert handler in this program for the object's life. Every alert still goes
    // where it went (the handler it replaces, else standard error, as the program writes alerts
    // without one); the loader's are noted.
    LoaderBoxes();
    // Puts back the handler it replaced.
    ~LoaderBoxes();
    LoaderBoxes(const LoaderBoxes&) = delete;
    LoaderBoxes& operator=(const LoaderBoxes&) = delete;

    // The kit the render waits for (its name in the kit table).
    void setKit(const std::string& kitName) { kitName_ = kitName; }
    // Any thread: throws std::runtime_error with kitNotLoaded once a loader's box came since
    // construction and a kit was set.
    void check() const;

private:
    struct State;
    // Shared with the handler, which the alert layer may still call after the destructor.
    std::shared_ptr<State> state_;
    std::string kitName_;
};

}  // namespace rdx::render
