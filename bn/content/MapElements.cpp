/*
 * Constructors that copy their arguments into a map part, and a map whose key slots all start
 * empty.
 */
#include "MapElements.h"

namespace bn {

MapPart::MapPart(const std::string& name, const boost::shared_ptr<Part>& part, int velStart, int velEnd)
    : name(name), part(part), velStart(velStart), velEnd(velEnd)
{
}

Map::Map(const std::string& name) : name(name) {}

} // namespace bn
