# The Audio Unit wrapper's render against the bare VST 2 plug-in it wraps, both the built bundle
# playing the dense rhythm with the installed data folder.
rdx_add_bench(auwrap_render_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AuWrapRenderBench.cpp LIBS rdx::render)
target_compile_definitions(auwrap_render_bench PRIVATE RDX_VST_BUNDLE_DIR="${CMAKE_BINARY_DIR}/BrennicRitmovaDrumVST.vst")
rdx_export_process_services(auwrap_render_bench)
add_dependencies(auwrap_render_bench BrennicRitmovaDrumVST)
