# The engine's render cost on a dense rhythm with the generated kit: 16 outputs, limiters on,
# 512-frame blocks at 44.1 kHz, one core. The kit is rdx-render's generated content.
rdx_add_bench(render_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RenderBench.cpp LIBS rdx::engine)
target_compile_definitions(render_bench PRIVATE RDX_RENDER_BENCH_CONTENT="${RDX_RENDER_CONTENT}")
add_dependencies(render_bench rdx_render_content)
