cmake_minimum_required(VERSION 3.18)
# Fails when a source of the program connects a signal by its name (the SIGNAL and SLOT macros):
# such a connection is checked only when it runs, and reaches past the folders' layers.
# SOURCE: the source tree. The tests and benchmarks are not the program.
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*.cpp ${SOURCE}/*.h)
set(found "")
foreach(file IN LISTS files)
  if(file MATCHES "^(tests|bench|build)/")
    continue()
  endif()
  file(STRINGS ${SOURCE}/${file} hits REGEX "(SIGNAL|SLOT)\\(")
  foreach(hit IN LISTS hits)
    string(STRIP "${hit}" hit)
    string(APPEND found "\n  ${file}: ${hit}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "connect by member, not by name:${found}")
endif()
