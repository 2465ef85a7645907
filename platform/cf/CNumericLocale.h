#pragma once

#include <locale.h>

namespace platform {
namespace cf {

// Makes the "C" numeric locale the calling thread's for the scope: numbers read and written in
// it use "." whatever the process's LC_NUMERIC says (a comma-decimal locale reads "1.5" as 1).
// The thread's own locale comes back at the end of the scope.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t previous_ = locale_t(0);
};

} // namespace cf
} // namespace platform
