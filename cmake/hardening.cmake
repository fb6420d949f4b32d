# The hardening of release and package builds (NOVA_HARDENING, on in the default preset):
# Debian's own build flags, as `dpkg-buildflags` gives them with every hardening feature on,
# where it is installed, and otherwise the same flags as the preset writes them in
# NOVA_HARDENING_CXXFLAGS and NOVA_HARDENING_LDFLAGS. The build type keeps the optimisation and
# debug options. The sanitizer and fuzz presets leave it off and keep their own flags. Under
# dpkg-buildpackage (debian/rules) the flags are already in the environment, CXXFLAGS and
# LDFLAGS, with the optimisation DEB_BUILD_OPTIONS asks for: NOVA_HARDENING_FROM_ENVIRONMENT
# then adds only what they lack.
option(NOVA_HARDENING "Build with Debian's hardening flags (dpkg-buildflags, hardening=+all)" OFF)
option(NOVA_HARDENING_FROM_ENVIRONMENT "dpkg-buildflags' flags are in CXXFLAGS and LDFLAGS already" OFF)
set(NOVA_HARDENING_CXXFLAGS "" CACHE STRING "Hardening compile flags where dpkg-buildflags is missing")
set(NOVA_HARDENING_LDFLAGS "" CACHE STRING "Hardening link flags where dpkg-buildflags is missing")

if(NOT NOVA_HARDENING OR EMSCRIPTEN)
  return()
endif()

find_program(NOVA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOVA_HARDENING_FROM_ENVIRONMENT)
  set(compile_flags "")
  set(link_flags "")
  set(source "the environment (dpkg-buildflags), and")
elseif(NOVA_DPKG_BUILDFLAGS)
  # Run in the source folder, so that its -ffile-prefix-map names this tree.
  set(compile_flags "")
  foreach(kind CPPFLAGS CXXFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${NOVA_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND compile_flags " ${flags}")
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${NOVA_DPKG_BUILDFLAGS} --get LDFLAGS
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE link_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(source "dpkg-buildflags")
else()
  set(compile_flags "${NOVA_HARDENING_CXXFLAGS}")
  set(link_flags "${NOVA_HARDENING_LDFLAGS}")
  set(source "the preset (dpkg-buildflags not found)")
  if(compile_flags STREQUAL "" AND link_flags STREQUAL "")
    message(WARNING "novacaduceus: NOVA_HARDENING without dpkg-buildflags nor NOVA_HARDENING_*FLAGS: "
                    "configure with a preset (cmake --preset default)")
  endif()
endif()
separate_arguments(compile_flags UNIX_COMMAND "${compile_flags}")
separate_arguments(link_flags UNIX_COMMAND "${link_flags}")
list(FILTER compile_flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")

# Stack clash and control-flow protection, which Debian 12's dpkg-buildflags does not give yet
# (later ones do, as hardening=+stackclash and +branch).
include(CheckCXXCompilerFlag)
# `flag` onto the compile flags where the compiler takes it (the answer cached in `have`).
macro(nova_append_if_supported flag have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    list(APPEND compile_flags ${flag})
  endif()
endmacro()
set(given "${CMAKE_CXX_FLAGS} ${compile_flags}")
if(NOT given MATCHES "-fstack-clash-protection")
  nova_append_if_supported(-fstack-clash-protection NOVA_HAVE_STACK_CLASH_PROTECTION)
endif()
if(NOT given MATCHES "-fcf-protection|-mbranch-protection")
  check_cxx_compiler_flag(-fcf-protection NOVA_HAVE_CF_PROTECTION)
  check_cxx_compiler_flag(-mbranch-protection=standard NOVA_HAVE_BRANCH_PROTECTION)
  if(NOVA_HAVE_CF_PROTECTION)
    list(APPEND compile_flags -fcf-protection)
  elseif(NOVA_HAVE_BRANCH_PROTECTION)
    list(APPEND compile_flags -mbranch-protection=standard)
  endif()
endif()

# No build folder in the binary either, wherever the tree is built (the source folder's own
# map comes with the flags above, or from the preset).
list(APPEND compile_flags "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")

# Position-independent executables, as Debian's compilers make them by default.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
# The static libraries are then compiled as for a shared library (-fPIC), where GCC assumes
# that any function with external linkage may be interposed and so inlines none of them, not
# even in its own file (the screen's writeChar into writeText, in the heart of every print).
# They are only ever linked into the executables, where nothing is interposed.
if(NOT compile_flags MATCHES "-fno-semantic-interposition")
  nova_append_if_supported(-fno-semantic-interposition NOVA_HAVE_NO_SEMANTIC_INTERPOSITION)
endif()

add_compile_options(${compile_flags})
add_link_options(${link_flags})
list(JOIN compile_flags " " shown_compile)
list(JOIN link_flags " " shown_link)
message(STATUS "novacaduceus: hardened with the flags of ${source}: ${shown_compile} ${shown_link}")
