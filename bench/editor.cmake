# The editor's construction with the built bundle's skins (no window).
rdx_add_bench(editor_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EditorBench.cpp LIBS rdx::editor_link gui::cocoa)
target_compile_definitions(editor_bench PRIVATE RDX_EDITOR_BENCH_BUNDLE="${CMAKE_BINARY_DIR}/BrennicRitmovaDrumVST.vst")
add_dependencies(editor_bench skins)
