# Host build: unit tests of the portable logic and the artwork generator.

file(GLOB TAMRIK_ARTWORK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/artwork/*.cpp)
if(TAMRIK_ARTWORK_SOURCES)
  add_executable(artwork ${TAMRIK_ARTWORK_SOURCES})
endif()

if(BUILD_TESTING)
  file(GLOB TAMRIK_UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/*.cpp)
  add_executable(unit_tests ${TAMRIK_UNIT_TEST_SOURCES})
  target_include_directories(unit_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(unit_tests PRIVATE tamrik_logic GTest::gtest GTest::gtest_main)
  target_compile_definitions(unit_tests PRIVATE
    TAMRIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAMRIK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)
  if(TARGET artwork)
    add_dependencies(unit_tests artwork)
  endif()
endif()

# libFuzzer targets, one per tests/fuzz/*_fuzz.cpp, built only with clang (-DTAMRIK_FUZZ=ON,
# the fuzz preset); scripts/fuzz runs them.
option(TAMRIK_FUZZ "Build fuzz targets (clang only)" OFF)
if(TAMRIK_FUZZ)
  # The logic is instrumented too, so the fuzzer sees its coverage and ASan checks it. Every
  # undefined behaviour aborts, so that the fuzzer keeps the input.
  target_compile_options(tamrik_logic PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=all)
  file(GLOB TAMRIK_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  foreach(src ${TAMRIK_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE tamrik_logic)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endif()
