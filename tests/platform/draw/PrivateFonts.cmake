# rdx_use_private_fonts(target): the test program sees only the DejaVu faces, through a fontconfig
# file of its own (fonts-dejavu-core and fonts-dejavu-extra).
set(RDX_PRIVATE_FONTS_DIR ${CMAKE_CURRENT_LIST_DIR})
find_path(RDX_DEJAVU_DIR DejaVuSans-BoldOblique.ttf PATHS /usr/share/fonts/truetype/dejavu)
if(NOT RDX_DEJAVU_DIR)
  message(WARNING "DejaVu fonts not found: install fonts-dejavu-core and fonts-dejavu-extra")
endif()

# rdx_private_fonts_conf(name var): writes the configuration for `name` into the build folder
# and sets var to its path (for programs run with FONTCONFIG_FILE, such as the skin generator).
function(rdx_private_fonts_conf name var)
  set(conf ${CMAKE_CURRENT_BINARY_DIR}/${name}-fonts.conf)
  set(RDX_FONT_CACHE_DIR ${CMAKE_CURRENT_BINARY_DIR}/${name}-fontcache)
  configure_file(${RDX_PRIVATE_FONTS_DIR}/fonts.conf.in ${conf} @ONLY)
  set(${var} ${conf} PARENT_SCOPE)
endfunction()

function(rdx_use_private_fonts target)
  rdx_private_fonts_conf(${target} conf)
  target_sources(${target} PRIVATE ${RDX_PRIVATE_FONTS_DIR}/PrivateFonts.cpp)
  target_compile_definitions(${target} PRIVATE RDX_TEST_FONTCONFIG="${conf}")
endfunction()
