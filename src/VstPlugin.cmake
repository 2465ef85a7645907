# The VST 2 plug-in: its class and entry (rdx_vst) over the engine, and the shared object in
# its bundle, build/BrennicRitmovaDrumVST.vst/Contents/<arch>-linux/BrennicRitmovaDrumVST.so,
# which exports VSTPluginMain and nothing else.
add_library(rdx_vst STATIC
  VstEffect.cpp VstEffect.h
  VstPluginMain.cpp VstPluginMain.h
)
add_library(rdx::vst ALIAS rdx_vst)
target_include_directories(rdx_vst PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(rdx_vst PUBLIC rdx::engine vst2::base)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  set(RDX_VST_ARCH i386-linux)
else()
  set(RDX_VST_ARCH ${CMAKE_SYSTEM_PROCESSOR}-linux)
endif()
set(RDX_VST_BUNDLE ${CMAKE_BINARY_DIR}/BrennicRitmovaDrumVST.vst)

# The entry is the module's own source, so the linker keeps it; the class comes from rdx_vst.
add_library(BrennicRitmovaDrumVST MODULE VstPluginMain.cpp VstPluginMain.h)
target_link_libraries(BrennicRitmovaDrumVST PRIVATE rdx::vst)
set_target_properties(BrennicRitmovaDrumVST PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${RDX_VST_BUNDLE}/Contents/${RDX_VST_ARCH}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/VstPlugin.map
)
# Everything the static libraries bring stays local to the object: two plug-ins built from this
# code never bind to each other's symbols in one host. A missing symbol fails this link.
target_link_options(BrennicRitmovaDrumVST PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/VstPlugin.map
  -Wl,--no-undefined
)
add_custom_command(TARGET BrennicRitmovaDrumVST POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RDX_VST_BUNDLE}/Contents/Resources
  VERBATIM)
