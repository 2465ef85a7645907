rdx_add_bench(scramble_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ScrambleBench.cpp LIBS bn::stream)
