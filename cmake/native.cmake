# Host build: unit tests of the portable logic and the artwork generator.

file(GLOB TAMRIK_ARTWORK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/artwork/*.cpp)
if(TAMRIK_ARTWORK_SOURCES)
  add_executable(artwork ${TAMRIK_ARTWORK_SOURCES})
  # The drawings themselves (src/artwork) are part of the logic: the program draws them too.
  target_link_libraries(artwork PRIVATE tamrik_logic)
endif()

# The simulated Arduino Uno, built when simavr's libraries (Debian's libsimavr-dev and
# libsimavrparts1), avr-gcc and Optiboot's source (Debian's arduino-core-avr) are installed.
# Its libraries are found directly: their pkg-config files ask for OpenGL and libelf
# development files that the board does not use.
find_path(SIMAVR_INCLUDE_DIR sim_avr.h PATH_SUFFIXES simavr)
find_path(SIMAVR_PARTS_INCLUDE_DIR uart_pty.h PATH_SUFFIXES simavr/parts)
find_library(SIMAVR_LIBRARY simavr)
find_library(SIMAVR_PARTS_LIBRARY simavrparts)
find_program(TAMRIK_AVR_GCC avr-gcc)
find_program(TAMRIK_AVR_OBJCOPY avr-objcopy)
find_path(TAMRIK_OPTIBOOT_SOURCE_DIR optiboot.c
  PATHS /usr/share/arduino/hardware/arduino/avr/bootloaders/optiboot NO_DEFAULT_PATH)
if(SIMAVR_INCLUDE_DIR AND SIMAVR_PARTS_INCLUDE_DIR AND SIMAVR_LIBRARY AND SIMAVR_PARTS_LIBRARY
   AND TAMRIK_AVR_GCC AND TAMRIK_AVR_OBJCOPY AND TAMRIK_OPTIBOOT_SOURCE_DIR)
  # Optiboot for the Uno (16 MHz, 115200 baud, three LED flashes at start), built from the
  # source beside Debian's prebuilt image: that image is 532 bytes and overruns the 512-byte
  # boot section past the end of the flash, so its start of the program, which switches the
  # watchdog off, is lost. These options keep it within 512 bytes.
  set(TAMRIK_OPTIBOOT_HEX ${CMAKE_BINARY_DIR}/optiboot_atmega328.hex)
  add_custom_command(OUTPUT ${TAMRIK_OPTIBOOT_HEX}
    COMMAND ${TAMRIK_AVR_GCC} -mmcu=atmega328p -DF_CPU=16000000L -DLED_START_FLASHES=3
            -DBAUD_RATE=115200 -Os -fno-inline-small-functions -fno-split-wide-types -mrelax
            -fno-caller-saves -fno-tree-scev-cprop -fno-move-loop-invariants
            -Wl,--section-start=.text=0x7e00 -Wl,--section-start=.version=0x7ffe
            -Wl,--relax -Wl,--gc-sections -nostartfiles -nostdlib
            -o optiboot_atmega328.elf ${TAMRIK_OPTIBOOT_SOURCE_DIR}/optiboot.c
    COMMAND ${TAMRIK_AVR_OBJCOPY} -j .text -j .data -j .version
            --set-section-flags .version=alloc,load -O ihex
            optiboot_atmega328.elf ${TAMRIK_OPTIBOOT_HEX}
    DEPENDS ${TAMRIK_OPTIBOOT_SOURCE_DIR}/optiboot.c
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Building Optiboot for the simulated Uno"
    VERBATIM)
  add_custom_target(optiboot DEPENDS ${TAMRIK_OPTIBOOT_HEX})

  file(GLOB TAMRIK_UNO_SIM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/uno_sim/*.cpp)
  add_executable(uno_sim ${TAMRIK_UNO_SIM_SOURCES})
  target_include_directories(uno_sim PRIVATE ${SIMAVR_INCLUDE_DIR} ${SIMAVR_PARTS_INCLUDE_DIR})
  target_link_libraries(uno_sim PRIVATE ${SIMAVR_PARTS_LIBRARY} ${SIMAVR_LIBRARY} util pthread)
  target_compile_definitions(uno_sim PRIVATE TAMRIK_OPTIBOOT_HEX="${TAMRIK_OPTIBOOT_HEX}")
  add_dependencies(uno_sim optiboot)
else()
  message(STATUS "simavr, avr-gcc or Optiboot's source not found: "
                 "the simulated Arduino Uno (uno_sim) is not built")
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
  foreach(room_library ${TAMRIK_ROOM_LIBRARIES})
    target_compile_options(${room_library} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=all)
  endforeach()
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
