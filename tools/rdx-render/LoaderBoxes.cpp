#include "LoaderBoxes.h"

#include "DataLoad.h"
#include "KitProbe.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace rdx::render {

struct LoaderBoxes::State {
    std::mutex mutex;
    bool seen = false;
    platform::AlertHandler previous;   // where the alerts go on to; empty: standard error
};

LoaderBoxes::LoaderBoxes() : state_(std::make_shared<State>())
{
    // Under the lock, so that an alert that comes meanwhile waits for the handler it goes on to.
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->previous = platform::setAlertHandler([state = state_](const std::string& title, const std::string& text) {
        platform::AlertHandler next;
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->seen = state->seen || title == bn::loadErrorTitle;
            next = state->previous;
        }
        if (next)
            next(title, text);
        else
            platform::writeAlertToStandardError(title, text);
    });
}

LoaderBoxes::~LoaderBoxes()
{
    platform::AlertHandler previous;
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        previous = state_->previous;
    }
    platform::setAlertHandler(std::move(previous));
}

void LoaderBoxes::check() const
{
    bool seen = false;
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        seen = state_->seen;
    }
    if (seen && !kitName_.empty())
        throw std::runtime_error(kitNotLoaded(kitName_));
}

}  // namespace rdx::render
