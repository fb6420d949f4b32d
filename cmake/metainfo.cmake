# The AppStream metainfo (data/metainfo.xml.in) with its release list made from the changelog:
# one <release> a changelog entry, its date from the entry's trailer line, its bullets as the
# release's description.
set(NOVA_HOMEPAGE "https://github.com/novacaduceus/novacaduceus" CACHE STRING
    "Where the project is published: the metainfo's homepage, and its screenshots under docs/")

file(STRINGS ${CMAKE_BINARY_DIR}/changelog changelog_lines)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(NOVA_RELEASES "")
set(items "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^novacaduceus \\(([^)]+)\\)")
    set(version ${CMAKE_MATCH_1})
    set(items "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND items "          <li>${CMAKE_MATCH_1}</li>\n")
  elseif(line MATCHES "^ -- .*, ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
    string(LENGTH "${month}" digits)
    if(digits EQUAL 1)
      set(month "0${month}")
    endif()
    set(day ${CMAKE_MATCH_1})
    string(LENGTH "${day}" digits)
    if(digits EQUAL 1)
      set(day "0${day}")
    endif()
    string(REPLACE "&" "&amp;" items "${items}")
    string(APPEND NOVA_RELEASES
           "    <release version=\"${version}\" date=\"${CMAKE_MATCH_3}-${month}-${day}\">\n"
           "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n    </release>\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" NOVA_RELEASES "${NOVA_RELEASES}")
configure_file(${PROJECT_SOURCE_DIR}/data/metainfo.xml.in ${CMAKE_BINARY_DIR}/${NOVA_APP_ID}.metainfo.xml @ONLY)
