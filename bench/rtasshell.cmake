# The RTAS shell's render against the RTAS engine's process alone, at 32 and 512 frames, with
# the generated kit.
rdx_add_bench(rtas_shell_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RtasShellBench.cpp LIBS rdx::rtas_render)
target_compile_definitions(rtas_shell_bench PRIVATE RDX_RENDER_BENCH_CONTENT="${RDX_RENDER_CONTENT}")
add_dependencies(rtas_shell_bench rdx_render_content)
