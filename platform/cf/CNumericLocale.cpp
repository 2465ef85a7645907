#include "CNumericLocale.h"

namespace platform {
namespace cf {

CNumericLocale::CNumericLocale()
{
    // Made once and kept for the process: every thread may use it.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    if (cLocale != locale_t(0))
        previous_ = uselocale(cLocale);
}

CNumericLocale::~CNumericLocale()
{
    if (previous_ != locale_t(0))
        uselocale(previous_);
}

} // namespace cf
} // namespace platform
