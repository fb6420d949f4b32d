# The project's identity, kept once, in the Debian packaging's files, and read from there by
# every build: the version and its date from the newest entry of debian/changelog, the
# maintainer and the home page from debian/control, the copyright line from debian/copyright.
# A real address replaces the placeholder in debian/control alone (and dch writes it into the
# next changelog entry). Included before project(), which takes the version.
set(NOVA_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/../debian)
cmake_path(NORMAL_PATH NOVA_DEBIAN_DIR)

# The value of FIELD in FILE (the first paragraph that has it), into VARIABLE; fails without.
function(nova_field variable file field)
  file(STRINGS ${NOVA_DEBIAN_DIR}/${file} lines REGEX "^${field}: ")
  if(NOT lines)
    message(FATAL_ERROR "novacaduceus: no ${field} in debian/${file}")
  endif()
  list(GET lines 0 line)
  string(REGEX REPLACE "^${field}: *" "" value "${line}")
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

file(STRINGS ${NOVA_DEBIAN_DIR}/changelog NOVA_CHANGELOG_LINES)
list(GET NOVA_CHANGELOG_LINES 0 top)
if(NOT top MATCHES "^novacaduceus \\(([0-9]+(\\.[0-9]+)*)\\) ")
  message(FATAL_ERROR "novacaduceus: debian/changelog does not start with a version: ${top}")
endif()
set(NOVA_VERSION ${CMAKE_MATCH_1})
# The newest entry's date (its trailer line, RFC 5322): the month and year the man page gives.
foreach(line IN LISTS NOVA_CHANGELOG_LINES)
  if(line MATCHES "^ -- .*, [0-9]+ ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(names January February March April May June July August September October November December)
    list(FIND months ${CMAKE_MATCH_1} month)
    list(GET names ${month} name)
    set(NOVA_RELEASE_MONTH "${name} ${CMAKE_MATCH_2}")
    break()
  endif()
endforeach()

nova_field(NOVA_MAINTAINER control Maintainer)
nova_field(NOVA_HOMEPAGE control Homepage)
nova_field(NOVA_COPYRIGHT copyright Copyright)
set(NOVA_REPORT_TO "<${NOVA_HOMEPAGE}/issues>" CACHE STRING
    "Where --help and the man page tell players to report bugs")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${NOVA_DEBIAN_DIR}/changelog ${NOVA_DEBIAN_DIR}/control ${NOVA_DEBIAN_DIR}/copyright)
