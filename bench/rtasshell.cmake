# The RTAS bundle's render callback and the shell's render core against the RTAS engine's
# process alone, at 32 and 512 frames.
rdx_add_bench(rtas_shell_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RtasShellBench.cpp
  LIBS rdx::rtas_render rdx::rtashost platform::protools_control)
target_compile_definitions(rtas_shell_bench PRIVATE RDX_RENDER_BENCH_CONTENT="${RDX_RENDER_CONTENT}"
  RDX_RTAS_BUNDLE_DIR="${RDX_RTAS_BUNDLE}")
add_dependencies(rtas_shell_bench rdx_render_content BrennicRitmovaDrumRTAS)
