// Points fontconfig at the test's own configuration (DejaVu only) before anything asks it for a
// font, so that glyph metrics and face names are the same on every machine.
#include <cstdlib>

namespace {

[[maybe_unused]] const int privateFonts = setenv("FONTCONFIG_FILE", RDX_TEST_FONTCONFIG, 1);

} // namespace
