# Fuzz targets for the RTAS settings chunk reader and the dialog resource readers; included by
# this folder's CMakeLists.txt. The chunk reader's seed is a chunk written at build time by
# RtasChunkSample. By hand, for 60 s, in the fuzz build (from its folder):
#   bin/ChunkDataFuzz -max_total_time=60 tools/fuzz/ChunkDataFuzz-corpus tools/fuzz/seeds/chunk
set(rdx_chunk_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds/chunk)
add_custom_command(OUTPUT ${rdx_chunk_seeds}/chunk.bin
  COMMAND RtasChunkSample ${rdx_chunk_seeds}
  DEPENDS RtasChunkSample
  COMMENT "Writing the settings chunk fuzz seed")
add_custom_target(FuzzChunkSeeds DEPENDS ${rdx_chunk_seeds}/chunk.bin)

rdx_fuzz_instrument(rtas_library)
rdx_add_fuzzer(ChunkDataFuzz
  SOURCES ChunkDataFuzz.cpp
  LIBS rtas::library
  CORPUS ${rdx_chunk_seeds}
  RUNS 3000)
add_dependencies(ChunkDataFuzz FuzzChunkSeeds)

# The dialog resource readers: no seeds (libFuzzer starts from nothing; the readers are small).
set(rdx_dialog_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds/dialog)
file(MAKE_DIRECTORY ${rdx_dialog_seeds})
rdx_add_fuzzer(DialogResourceFuzz
  SOURCES DialogResourceFuzz.cpp
  LIBS rtas::library
  CORPUS ${rdx_dialog_seeds}
  RUNS 20000)

# Views built from fuzzed dialogs, item lists and descriptions, over the library's Carbon
# stand-ins; seeds written at build time by DialogViewSeeds. Text is drawn, so fontconfig's own
# lost blocks are left out of the leak check as in the tests. By hand (from the build folder):
#   LSAN_OPTIONS=suppressions=../tests/lsan-suppressions.txt \
#     bin/DialogViewFuzz -max_total_time=600 tools/fuzz/DialogViewFuzz-corpus tools/fuzz/seeds/dialogview
set(rdx_dialogview_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds/dialogview)
add_executable(DialogViewSeeds DialogViewSeeds.cpp DialogViewInput.h SeedWriter.h)
target_link_libraries(DialogViewSeeds PRIVATE rtas::library)
rdx_fuzz_seeds(FuzzDialogViewSeeds WRITER DialogViewSeeds FOLDERS ${rdx_dialogview_seeds}
  COMMENT "Writing the dialog view fuzz seeds")
rdx_add_fuzzer(DialogViewFuzz
  SOURCES DialogViewFuzz.cpp DialogViewInput.h
  LIBS rtas::library platform::runloop_shared
  CORPUS ${rdx_dialogview_seeds}
  RUNS 3000
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt")
add_dependencies(DialogViewFuzz FuzzDialogViewSeeds)
