rdx_add_bench(sequencer_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SequencerBench.cpp LIBS rdx::engine)
