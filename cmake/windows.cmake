# Windows build: the executable, its Win32 bindings and their tests (run under Wine when
# cross-compiled).

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

if(MINGW)
  # One self-contained file: no libstdc++, libgcc or winpthread DLL beside it.
  set(TAMRIK_STATIC_LINK -static -static-libgcc -static-libstdc++)
  # Small: unused functions and data are dropped at link time.
  add_compile_options(-ffunction-sections -fdata-sections)
  foreach(room_library ${TAMRIK_ROOM_LIBRARIES})
    target_compile_options(${room_library} PRIVATE -ffunction-sections -fdata-sections)
  endforeach()
endif()

file(GLOB_RECURSE TAMRIK_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*_win32.cpp)
list(FILTER TAMRIK_WIN32_SOURCES EXCLUDE REGEX "/(main|lean_runtime)_win32\\.cpp$")
add_library(tamrik_win32 STATIC ${TAMRIK_WIN32_SOURCES})
add_dependencies(tamrik_win32 tamrik_layers)
target_link_libraries(tamrik_win32 PUBLIC tamrik_logic comctl32 shell32 gdi32 user32)
if(MINGW)
  # The program's own code is built without exception tables. Nothing in it catches an
  # exception: one (only an allocation that fails can throw) ends the program wherever it
  # comes from, with the tables or without. Without them the executable is a twentieth
  # smaller, which makes room under its 400 KB for the pictures it draws at display scales
  # other than 100 % (src/artwork). Tests and benchmarks keep their own exceptions.
  set(TAMRIK_NO_EXCEPTION_TABLES -fno-exceptions -fno-asynchronous-unwind-tables)
  foreach(library ${TAMRIK_ROOM_LIBRARIES} tamrik_win32)
    target_compile_options(${library} PRIVATE ${TAMRIK_NO_EXCEPTION_TABLES})
  endforeach()
endif()

set(TAMRIK_RESOURCES ${PROJECT_SOURCE_DIR}/resources/tamrik_uploader.rc)

# The version resource reads tamrik_version.h, written anew (when it changes) at every build,
# since a commit or a tag changes the version text without a change to any source.
set(TAMRIK_VERSION_DIR ${CMAKE_BINARY_DIR}/version)
add_custom_target(tamrik_version
  COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DOUTPUT_DIR=${TAMRIK_VERSION_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/version.cmake
  BYPRODUCTS ${TAMRIK_VERSION_DIR}/tamrik_version.h ${TAMRIK_VERSION_DIR}/version.txt
  COMMENT "Version text"
  VERBATIM)
file(MAKE_DIRECTORY ${TAMRIK_VERSION_DIR})
set_source_files_properties(${TAMRIK_RESOURCES} PROPERTIES
  OBJECT_DEPENDS ${TAMRIK_VERSION_DIR}/tamrik_version.h)
include_directories(${TAMRIK_VERSION_DIR})

# lean_runtime_win32.cpp stands in for parts of libstdc++ in the executable alone (see the file);
# tests and tools keep the library's own.
add_executable(tamrik_uploader WIN32 ${PROJECT_SOURCE_DIR}/src/app/main_win32.cpp
               ${PROJECT_SOURCE_DIR}/src/app/lean_runtime_win32.cpp ${TAMRIK_RESOURCES})
add_dependencies(tamrik_uploader tamrik_version)
target_link_libraries(tamrik_uploader PRIVATE tamrik_win32)
if(MINGW)
  # SHELL32.dll is imported late (a delay-load import, resolved by the runtime's helper at the
  # first call): only a drop and an opened link or text file call it, and loading it with the
  # DLLs it brings (SHLWAPI, SHCORE) at every start cost time and about 1 MB of working set.
  # The library comes before tamrik_win32's own shell32, so the linker takes the late imports.
  set(TAMRIK_SHELL32_DELAYED ${CMAKE_BINARY_DIR}/libshell32_delayed.a)
  add_custom_command(OUTPUT ${TAMRIK_SHELL32_DELAYED}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${PROJECT_SOURCE_DIR}/cmake/shell32_delayed.def
            --output-delaylib ${TAMRIK_SHELL32_DELAYED}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/shell32_delayed.def
    COMMENT "Late imports of SHELL32.dll"
    VERBATIM)
  add_custom_target(tamrik_shell32_delayed DEPENDS ${TAMRIK_SHELL32_DELAYED})
  add_dependencies(tamrik_uploader tamrik_shell32_delayed)
  target_link_libraries(tamrik_uploader PRIVATE ${TAMRIK_SHELL32_DELAYED})
  target_compile_options(tamrik_uploader PRIVATE ${TAMRIK_NO_EXCEPTION_TABLES})
  # No link time in the header: the same commit builds the same bytes.
  target_link_options(tamrik_uploader PRIVATE ${TAMRIK_STATIC_LINK} -municode -s -Wl,--gc-sections
                      -Wl,--no-insert-timestamp)
endif()

# Prints each status change of a running tool, read from its window (scripts/start runs it
# beside the tool).
add_executable(status_watch ${PROJECT_SOURCE_DIR}/tools/status_watch/status_watch.cpp)
target_link_libraries(status_watch PRIVATE tamrik_win32)
if(MINGW)
  target_link_options(status_watch PRIVATE ${TAMRIK_STATIC_LINK} -s)
endif()

if(BUILD_TESTING)
  # In-process tests of the bindings.
  file(GLOB TAMRIK_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win32/*.cpp)
  if(TAMRIK_WIN32_TEST_SOURCES)
    add_executable(win32_tests ${TAMRIK_WIN32_TEST_SOURCES} ${TAMRIK_RESOURCES})
    add_dependencies(win32_tests tamrik_version)
    target_include_directories(win32_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(win32_tests PRIVATE tamrik_win32 gtest)
    target_link_options(win32_tests PRIVATE ${TAMRIK_STATIC_LINK})
    gtest_discover_tests(win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 120)
  endif()

  # What each program beside the tests is, by name: stand-ins for external programs
  # (tests/doubles/<name>.cpp, a console program each); the anchor programs the tool's figures
  # stand beside (bench/<name>.cpp, windowed programs linked as the tool is, each with
  # bench/<name>.rc when there is one); the tool itself with one part standing in for a slow
  # device (bench/<name>.cpp, built from the same application object and resources); and the
  # console programs that measure and print figures (bench/<name>.cpp, run by bench/run).
  set(TAMRIK_DOUBLE_TARGETS avrdude_double)
  set(TAMRIK_ANCHOR_TARGETS bare_window_bench least_window_bench)
  set(TAMRIK_BENCH_TOOL_TARGETS slow_port_tool)
  set(TAMRIK_BENCH_TARGETS hex_check_bench peek_reader_bench port_scan_bench tool_bench)

  foreach(name ${TAMRIK_DOUBLE_TARGETS})
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/doubles/${name}.cpp)
    target_link_libraries(${name} PRIVATE tamrik_win32)
    target_link_options(${name} PRIVATE ${TAMRIK_STATIC_LINK})
    if(MINGW)
      target_link_options(${name} PRIVATE -municode)  # wmain
    endif()
  endforeach()

  # What drives a copy of the real executable from another process: the end-to-end tests, the
  # release bundle's test and the benchmarks share it (tests/support/, the helpers they share).
  add_library(tamrik_tool_driver STATIC ${PROJECT_SOURCE_DIR}/tests/support/tool_process.cpp)
  target_link_libraries(tamrik_tool_driver PUBLIC tamrik_win32)
  target_include_directories(tamrik_tool_driver PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)

  # The release bundle's test (tests/package/run) does as the user would through it.
  add_executable(bundle_user ${PROJECT_SOURCE_DIR}/tests/package/bundle_user.cpp)
  target_link_libraries(bundle_user PRIVATE tamrik_tool_driver version)
  target_link_options(bundle_user PRIVATE ${TAMRIK_STATIC_LINK})
  if(MINGW)
    target_link_options(bundle_user PRIVATE -municode)  # wmain
  endif()

  foreach(name ${TAMRIK_ANCHOR_TARGETS})
    set(rc ${PROJECT_SOURCE_DIR}/bench/${name}.rc)
    add_executable(${name} WIN32 ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
    if(EXISTS ${rc})
      target_sources(${name} PRIVATE ${rc})
    endif()
    target_link_libraries(${name} PRIVATE comctl32 gdi32 user32)
    if(MINGW)
      target_link_options(${name} PRIVATE ${TAMRIK_STATIC_LINK} -municode -s -Wl,--gc-sections)
    endif()
  endforeach()
  foreach(name ${TAMRIK_BENCH_TOOL_TARGETS})
    add_executable(${name} WIN32 ${PROJECT_SOURCE_DIR}/bench/${name}.cpp ${TAMRIK_RESOURCES})
    target_link_libraries(${name} PRIVATE tamrik_win32)
    if(MINGW)
      target_link_options(${name} PRIVATE ${TAMRIK_STATIC_LINK} -municode -s -Wl,--gc-sections)
    endif()
  endforeach()
  foreach(name ${TAMRIK_BENCH_TARGETS})
    add_executable(${name} ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE tamrik_win32 tamrik_tool_driver psapi)
    target_link_options(${name} PRIVATE ${TAMRIK_STATIC_LINK})
    add_dependencies(${name} tamrik_uploader ${TAMRIK_DOUBLE_TARGETS} ${TAMRIK_ANCHOR_TARGETS} ${TAMRIK_BENCH_TOOL_TARGETS})
  endforeach()

  # The real executable driven from another process. It finds tamrik_uploader.exe beside
  # itself.
  file(GLOB TAMRIK_E2E_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*.cpp)
  if(TAMRIK_E2E_TEST_SOURCES)
    add_executable(e2e_tests ${TAMRIK_E2E_TEST_SOURCES})
    target_include_directories(e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(e2e_tests PRIVATE tamrik_tool_driver gtest gtest_main user32 gdi32 psapi)
    target_link_options(e2e_tests PRIVATE ${TAMRIK_STATIC_LINK})
    # Where the Linux helpers the tests start under Wine lie (the X drag client).
    target_compile_definitions(e2e_tests PRIVATE TAMRIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_dependencies(e2e_tests tamrik_uploader status_watch ${TAMRIK_DOUBLE_TARGETS})
    # The tests read the tool's Russian texts: they run, and start the tool, under the display
    # language of a Russian Windows on every machine.
    set_target_properties(e2e_tests PROPERTIES CROSSCOMPILING_EMULATOR
                          "${PROJECT_SOURCE_DIR}/tests/support/display_language;ru")
    gtest_discover_tests(e2e_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 180)
    # The language tests again under an English display language.
    add_test(NAME Language.UnderAnEnglishDisplay
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/display_language en $<TARGET_FILE:e2e_tests>
                     --gtest_filter=Language.*)
    set_tests_properties(Language.UnderAnEnglishDisplay PROPERTIES TIMEOUT 180)
    # A failure's reason as on a Russian Windows: the test and the tool in code page 1251,
    # which Wine takes from the Linux locale.
    add_test(NAME FlashRun.AFailedRunInCodePage1251
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/russian_windows $<TARGET_FILE:e2e_tests>
                     --gtest_filter=FlashRun.AFailedRunShowsTheFailureWithAdviceAndAvrdudesReasonAndKeepsIt)
    set_tests_properties(FlashRun.AFailedRunInCodePage1251 PROPERTIES TIMEOUT 180)
  endif()
endif()
