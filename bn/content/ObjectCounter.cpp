/*
 * A plain integer use counter; each call reads or changes count_ without synchronisation.
 */
#include "ObjectCounter.h"

namespace bn {

ObjectCounter::~ObjectCounter() = default;

void ObjectCounter::inc()
{
    ++count_;
}

void ObjectCounter::dec()
{
    --count_;
}

int ObjectCounter::getCount() const
{
    return count_;
}

} // namespace bn
