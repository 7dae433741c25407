# Writes the build's version into OUTPUT_DIR (run at every build, cmake -P):
#   tamrik_version.h   the numbers and the version text, for the resource script
#   version.txt        the number on its first line and the text on its second, for scripts
# The text is the number alone for a build of a commit tagged v<number> (or <number>) with no
# changes; otherwise the number, "+", the short commit id and ".dirty" when tracked files
# differ from that commit, so a support question can tell which build a user has.
# Files are rewritten only when their content changes: nothing is rebuilt for nothing.
#
# Input: VERSION (major.minor.patch), SOURCE_DIR, OUTPUT_DIR.
cmake_minimum_required(VERSION 3.20)

string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)

find_package(Git QUIET)
set(commit "")
set(tagged FALSE)
set(dirty FALSE)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE commit RESULT_VARIABLE failed
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    set(commit "")
  else()
    execute_process(COMMAND ${GIT_EXECUTABLE} tag --points-at HEAD
      WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE tags ERROR_QUIET)
    string(REPLACE "\n" ";" tags "${tags}")
    if("v${VERSION}" IN_LIST tags OR "${VERSION}" IN_LIST tags)
      set(tagged TRUE)
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
      WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE changes ERROR_QUIET)
    if(NOT changes STREQUAL "")
      set(dirty TRUE)
    endif()
  endif()
endif()

if(tagged AND NOT dirty)
  set(text "${VERSION}")
elseif(commit STREQUAL "")
  set(text "${VERSION}+unknown")  # built outside a git checkout: the commit cannot be told
elseif(dirty)
  set(text "${VERSION}+${commit}.dirty")
else()
  set(text "${VERSION}+${commit}")
endif()

function(write_if_changed path content)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

write_if_changed("${OUTPUT_DIR}/tamrik_version.h"
"// Written by cmake/version.cmake at every build.
#define TAMRIK_VERSION_MAJOR ${major}
#define TAMRIK_VERSION_MINOR ${minor}
#define TAMRIK_VERSION_PATCH ${patch}
#define TAMRIK_VERSION_TEXT \"${text}\"
")
write_if_changed("${OUTPUT_DIR}/version.txt" "${VERSION}\n${text}\n")
