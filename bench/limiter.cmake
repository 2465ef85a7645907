rdx_add_bench(limiter_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LimiterBench.cpp LIBS bn::dsp)
