cmake_minimum_required(VERSION 3.25)
# The include rule of the layers: a file of a layer includes headers of its own layer and of
# the layers below it, never above. Run with -DSOURCE_DIR=<src> -DSTAMP=<file>; fails with the
# offending includes listed. main.cpp and web_main.cpp, which wire everything together, may
# include anything.
#
#   console <- game <- pictures <- mission <- flow        platform <- console
#                                                         web <- console, platform (glyphs, palette)
set(below_console "")
set(below_game console)
set(below_pictures console game)
set(below_mission console game pictures)
set(below_flow console game pictures mission)
set(below_platform console)
set(below_web console platform)
set(layers console game pictures mission flow platform web)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(problems "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT layer IN_LIST layers)
    continue()
  endif()
  set(allowed ${layer} ${below_${layer}})
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(target IN_LIST layers AND NOT target IN_LIST allowed)
      string(REPLACE ";" ", " allowedText "${allowed}")
      string(APPEND problems "\n  src/${file}: #include \"${header}\" (${layer} may include only: ${allowedText})")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "An include runs up the layers:${problems}")
endif()
file(WRITE "${STAMP}" "")
