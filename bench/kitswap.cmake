rdx_add_bench(kitswap_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KitSwapBench.cpp LIBS bn::content rdx::writers)
