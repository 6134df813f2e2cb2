cmake_minimum_required(VERSION 3.18)
# Fails when a file includes a header of a folder whose library its own folder does not link.
# LAYERS: a file of "folder allowed-folder..." lines; SOURCE: the source tree.
# A folder's files are those below it, less those of folders of their own below it.

# "including-file included-header": the exceptions, each for the reason beside it.
set(exceptions
  # The records that travel through queued signals are registered at start-up; this one is a
  # header-only record of the model with no code behind it.
  "app/AppMetaTypes.h model/Series_Play_Info_t.h"
  # The parser library reads the packets the vendor library frames: the packet record is that
  # library's header, with no code behind it.
  "platform/vendor/StreamReaderModule/CStreamParser.cpp platform/vendor/netsdk/NsStreamPacket.h"
  # The Ferrund adapter loads the parser library by name at run time (no link): its interface header.
  "SDK/Ferrund/CDecodeConvert.h platform/vendor/StreamReaderModule/StreamParserSdk.h"
  "SDK/Ferrund/FerrundParserLibrary.h platform/vendor/StreamReaderModule/StreamParserSdk.h"
)

file(STRINGS ${LAYERS} lines)
set(folders "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" line "${line}")
  list(POP_FRONT line folder)
  list(APPEND folders ${folder})
  set(allowed_${folder} ${folder} ${line})
endforeach()
# Longest first, so that a header is given to the deepest folder that holds it.
list(SORT folders ORDER DESCENDING)

# The deepest listed folder that holds a path ("" when none does).
function(folder_of path out)
  foreach(candidate IN LISTS folders)
    string(FIND "${path}" "${candidate}/" at)
    if(at EQUAL 0)
      set(${out} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(faults "")
set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    folder_of(${file} owner)
    if(NOT owner STREQUAL folder)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${SOURCE}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${include}")
      folder_of(${header} target)
      if(target STREQUAL "" OR target IN_LIST allowed_${folder})
        continue()
      endif()
      if("${file} ${header}" IN_LIST exceptions)
        continue()
      endif()
      list(APPEND faults "${file} includes ${header} (${folder} does not link ${target})")
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "headers of folders above the including one:\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "${checked} files in ${count} folders include no header of a folder above their own")
