# Fuzz targets for the MIDI file reader and the sample (WAV) reader; included by this folder's
# CMakeLists.txt. Their seeds are written at build time by FuzzSeeds (no binary file is kept in
# the tree). By hand, for 60 s each, in the fuzz build (from its folder):
#   bin/MidiFileFuzz -max_total_time=60 tools/fuzz/MidiFileFuzz-corpus tools/fuzz/seeds/midi
#   bin/WavReadFuzz -max_total_time=60 tools/fuzz/WavReadFuzz-corpus tools/fuzz/seeds/wav
set(rdx_fuzz_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds)
add_executable(FuzzSeeds FuzzSeeds.cpp SeedWriter.h)
target_link_libraries(FuzzSeeds PRIVATE rdx::writers)
rdx_fuzz_seeds(FuzzFormatSeeds WRITER FuzzSeeds FOLDERS ${rdx_fuzz_seeds}/midi ${rdx_fuzz_seeds}/wav
  COMMENT "Writing the MIDI and WAV fuzz seeds")

rdx_fuzz_instrument(bn_midi)
rdx_fuzz_instrument(bn_stream)
rdx_add_fuzzer(MidiFileFuzz
  SOURCES MidiFileFuzz.cpp FuzzScratch.h
  LIBS bn::midi
  CORPUS ${rdx_fuzz_seeds}/midi
  RUNS 3000)
rdx_add_fuzzer(WavReadFuzz
  SOURCES WavReadFuzz.cpp FuzzScratch.h
  LIBS bn::stream
  CORPUS ${rdx_fuzz_seeds}/wav
  RUNS 3000)
add_dependencies(MidiFileFuzz FuzzFormatSeeds)
add_dependencies(WavReadFuzz FuzzFormatSeeds)
