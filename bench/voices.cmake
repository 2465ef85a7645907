rdx_add_bench(voices_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VoiceMixBench.cpp LIBS rdx::engine)
