cmake_minimum_required(VERSION 3.18)
# Fails when an adapter plug-in or a vendor library beside it needs Qt Widgets or Qt Gui at run time: the
# plug-ins link the core library and the adapter interface only. The libraries are read as the loader
# sees them (ldd: every library loaded, not only the direct ones).
# SDK_DIR: the runnable tree's bin/SDK folder.
file(GLOB_RECURSE plugins ${SDK_DIR}/*.so)
# The play library is no adapter: it plays sound through Qt Multimedia, which brings Qt Gui.
list(FILTER plugins EXCLUDE REGEX "/PlaySDK/")
if(NOT plugins)
  message(FATAL_ERROR "no plug-ins in ${SDK_DIR}: build them first")
endif()
set(faults "")
foreach(plugin IN LISTS plugins)
  execute_process(COMMAND ldd ${plugin} OUTPUT_VARIABLE needed RESULT_VARIABLE failed)
  if(failed)
    list(APPEND faults "${plugin}: ldd failed")
  elseif(needed MATCHES "libQt5(Widgets|Gui)")
    string(REGEX MATCHALL "libQt5(Widgets|Gui)[^ ]*" which "${needed}")
    list(APPEND faults "${plugin} needs ${which}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "plug-ins that need Qt's GUI libraries:\n  ${text}")
endif()
list(LENGTH plugins count)
message(STATUS "${count} plug-ins and libraries beside them, none needs Qt Widgets or Gui")
