#pragma once
// What the control editor kinds share: the words of their descriptions and the group a class
// requires. Included by the editors' own .cpp files only.

#include "CDescriptionParser.h"
#include "DAEError.h"

#include <cstdint>

namespace controleditor {

constexpr int32_t reverseWord = 6, cyclicalWord = 7;

// The next group's contents; -7053 when the group is missing (it may be empty).
inline const SDescriptionNode* RequiredGroup(CDescriptionParser& parser)
{
    const SDescriptionNode* group = parser.NextGroup();
    if (!group)
        throw CDAEError(DAEErr::NullOrZero);
    return group->group;
}

} // namespace controleditor
