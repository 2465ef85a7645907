# Fuzz targets for the Audio Unit side: property lists (platform::cf over libplist), the
# wrapper's FXP/FXB loader with the test fixture plug-in behind it, and its parameter mapping
# reader. Included by this folder's CMakeLists.txt. By hand, in the fuzz build (from its folder):
#   bin/PropertyListFuzz -max_total_time=60 -max_len=65536 -dict=../tools/fuzz/PropertyList.dict corpus/plist ../tools/fuzz/corpus/propertylist
#   bin/FxpFuzz -max_total_time=60 corpus/fxp tools/fuzz/seeds/fxp
#   bin/ParameterMappingFuzz -max_total_time=60 corpus/mapping ../tools/fuzz/corpus/parametermapping
#   bin/AUPresetFuzz -max_total_time=60 -dict=../tools/fuzz/PropertyList.dict corpus/aupreset tools/fuzz/seeds/aupreset
rdx_fuzz_instrument(platform_cf)
# The RTAS build's bundle table is a shared library over platform::cf: a program that links it
# runs that instrumented code and needs the sanitizer and coverage runtimes as well.
if(rdx_libfuzzer)
  target_link_options(platform_cfregistry INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
endif()
# Inputs up to 1 MiB, of any nesting (515 levels of "<array>" take 3.6 KB), read on a 1 MiB
# thread; the fuzzer holds libplist's own tree of every list the reader accepts to its limit.
pkg_check_modules(FUZZ_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
rdx_add_fuzzer(PropertyListFuzz
  SOURCES PropertyListFuzz.cpp FuzzScratch.h
  LIBS platform::cf platform::readerstack PkgConfig::FUZZ_PLIST
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/propertylist
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/PropertyList.dict
  RUNS 3000
  MAX_LEN 1048576)
target_include_directories(PropertyListFuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures)

set(rdx_fxp_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds/fxp)
add_executable(FxpSeeds FxpSeeds.cpp SeedWriter.h)
target_link_libraries(FxpSeeds PRIVATE au::wrapper)
rdx_fuzz_seeds(FuzzFxpSeeds WRITER FxpSeeds FOLDERS ${rdx_fxp_seeds} COMMENT "Writing the FXP/FXB fuzz seeds")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(rdx_fuzz_arch i386)
else()
  set(rdx_fuzz_arch ${CMAKE_SYSTEM_PROCESSOR})
endif()
rdx_fuzz_instrument(au_wrapper_core)   # au_wrapper itself only gathers the core and a view back-end
rdx_add_fuzzer(FxpFuzz
  SOURCES FxpFuzz.cpp FuzzScratch.h FuzzFixture.h
  LIBS au::wrapper ${CMAKE_DL_LIBS}
  CORPUS ${rdx_fxp_seeds}
  RUNS 3000)
target_include_directories(FxpFuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/au_wrapper)
target_compile_definitions(FxpFuzz PRIVATE
  AU_FIXTURE_MODULE="$<TARGET_FILE:AUWrapFixture>"
  RDX_FUZZ_EXECUTABLE_FOLDER="${rdx_fuzz_arch}-linux")
add_dependencies(FxpFuzz FuzzFxpSeeds AUWrapFixture)

rdx_add_fuzzer(ParameterMappingFuzz
  SOURCES ParameterMappingFuzz.cpp FuzzScratch.h
  LIBS au::wrapper
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/parametermapping
  RUNS 3000)

# ClassInfo from any bytes, set on a component around the fixture plug-in.
set(rdx_aupreset_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds/aupreset)
add_executable(AUPresetSeeds AUPresetSeeds.cpp SeedWriter.h)
target_link_libraries(AUPresetSeeds PRIVATE au::wrapper)
rdx_fuzz_seeds(FuzzAUPresetSeeds WRITER AUPresetSeeds FOLDERS ${rdx_aupreset_seeds}
  COMMENT "Writing the ClassInfo fuzz seeds")
rdx_add_fuzzer(AUPresetFuzz
  SOURCES AUPresetFuzz.cpp FuzzScratch.h FuzzFixture.h
  LIBS au::wrapper ${CMAKE_DL_LIBS}
  CORPUS ${rdx_aupreset_seeds}
  DICT ${CMAKE_CURRENT_SOURCE_DIR}/PropertyList.dict
  RUNS 3000)
target_include_directories(AUPresetFuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/au_wrapper)
target_compile_definitions(AUPresetFuzz PRIVATE
  AU_FIXTURE_MODULE="$<TARGET_FILE:AUWrapFixture>"
  RDX_FUZZ_EXECUTABLE_FOLDER="${rdx_fuzz_arch}-linux")
add_dependencies(AUPresetFuzz FuzzAUPresetSeeds AUWrapFixture)
