#pragma once

#include "SetupData.h"

#include <boost/shared_ptr.hpp>

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bn::test {

// The text of the Exception that `action` throws; "" when it throws nothing. Other exceptions
// leave the call.
template <class Exception = std::exception>
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// Model builders: each sample gets the channels named by the file names given (channel name =
// file name), each layer its samples "<layer>.s<i>".
void addGroup(KitData& kit, const std::string& name, const std::vector<std::pair<int, int>>& ranges);
void addLayer(KitData& kit, const std::string& name, const std::vector<std::vector<std::string>>& samples);
void addPart(KitData& kit, const std::string& name, const std::string& group, const std::vector<std::string>& layers);

// The file names of a channel list, in order.
std::vector<std::string> fileNames(const std::vector<boost::shared_ptr<Channel>>& channels);

// Writes `xml` to a file of its own in a temporary folder and returns its path.
std::string writeDescription(const std::string& xml);

// Reads `xml` (written to a file) into `setup`.
void parseDescription(SetupData& setup, const std::string& xml);

} // namespace bn::test
