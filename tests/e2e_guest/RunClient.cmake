# Runs the client on one script in a fresh working folder and checks that the run ends with exit
# code 0 and leaves every expected screenshot. cmake -P with:
#   LUDO     the client executable            SCRIPT  the script file
#   WORK     a folder emptied for this run    SHOTS   the screenshot names (;-list) under WORK/shots
#   MODE     virtual | headless | window      ARGS    more client flags (;-list)
#   XVFB_RUN xvfb-run, for MODE window (empty: the window opens on $DISPLAY, or the test is skipped)
# Exit code 77 means skipped (no way to open a window here).
cmake_minimum_required(VERSION 3.20)

foreach(var LUDO SCRIPT WORK SHOTS MODE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "RunClient.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/shots" "${WORK}/data")

set(command "${LUDO}" --data-dir "${WORK}/data" --script "${SCRIPT}" ${ARGS})
if(MODE STREQUAL "virtual")
  list(APPEND command --headless --virtual-time)
elseif(MODE STREQUAL "headless")
  list(APPEND command --headless)
elseif(MODE STREQUAL "window")
  if(XVFB_RUN)
    set(command "${XVFB_RUN}" -a ${command})
  elseif("$ENV{DISPLAY}" STREQUAL "")
    message("skipped: neither xvfb-run nor a display to open the window on")
    cmake_language(EXIT 77)
  endif()
else()
  message(FATAL_ERROR "MODE must be virtual, headless or window, not ${MODE}")
endif()

# Nobody listens: SDL's silent sound driver (the headless client picks it by itself).
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND ${command} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE code
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "the client ended with ${code}:\n${out}")
endif()

set(missing "")
foreach(shot IN LISTS SHOTS)
  if(NOT EXISTS "${WORK}/shots/${shot}")
    list(APPEND missing "${shot}")
  else()
    file(SIZE "${WORK}/shots/${shot}" size)
    if(size LESS 1000)
      list(APPEND missing "${shot} (only ${size} bytes)")
    endif()
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "screenshots missing after a successful run: ${missing}\n${out}")
endif()
message("ok: ${SCRIPT}; screenshots in ${WORK}/shots")
