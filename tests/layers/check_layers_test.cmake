cmake_minimum_required(VERSION 3.25)
# The layer check (cmake/check_layers.cmake) on small trees of its own: what each layer may
# include, what the entries above the layers may, and the document's table held to the list.
# Run with -DCHECK=<check_layers.cmake> -DDOC=<docs/architecture.md> -DWORK=<a scratch folder>.
file(READ "${DOC}" doc)
set(failures "")

# One tree: `includes` is a list of "file>header" pairs; `docFrom` in the document becomes
# `docTo`; `expected` is "passes" or what the refusal says.
function(check name includes docFrom docTo expected)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  foreach(pair IN LISTS includes)
    string(REPLACE ">" ";" pair "${pair}")
    list(GET pair 0 file)
    list(GET pair 1 header)
    file(APPEND "${dir}/src/${file}" "#include \"${header}\"\n")
  endforeach()
  set(text "${doc}")
  if(NOT docFrom STREQUAL "")
    string(REPLACE "${docFrom}" "${docTo}" text "${text}")
  endif()
  file(WRITE "${dir}/architecture.md" "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${dir}/src -DDOC=${dir}/architecture.md
                          -DSTAMP=${dir}/checked -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "${dir}/" "" output "${output}")
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expected STREQUAL "passes")
    if(NOT status EQUAL 0)
      string(APPEND failures "\n${name}: refused, but should pass: ${output}")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "\n${name}: passed, but should say \"${expected}\"")
  else()
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n${name}: should say \"${expected}\", said: ${output}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check(every_layer_on_what_it_stands_on
      "app/session.cpp>flow/screen_flow.h;app/session.cpp>platform/cp437.h;app/session.cpp>replay/player.h;app/session.cpp>console/keys.h;flow/menu.cpp>game/waits.h;replay/player.cpp>console/devices.h;platform/web/keys.cpp>platform/cp437.h;main.cpp>app/session.h;web_main.cpp>flow/screen_flow.h;web_main.cpp>platform/web/keys.h"
      "" "" passes)
check(replay_reaching_up_to_app "replay/player.cpp>app/session.h" "" ""
      "src/replay/player.cpp: #include \"app/session.h\" (replay may include only: replay, console)")
check(a_platform_file_including_the_flow "platform/web/terminal.cpp>flow/screen_flow.h" "" ""
      "src/platform/web/terminal.cpp: #include \"flow/screen_flow.h\"")
check(the_flow_including_its_application "flow/menu.cpp>app/command_line.h" "" ""
      "src/flow/menu.cpp: #include \"app/command_line.h\"")
check(the_game_including_a_door "mission/landing.cpp>platform/curses_terminal.h" "" ""
      "src/mission/landing.cpp: #include \"platform/curses_terminal.h\"")
check(a_table_that_leaves_a_link_out ""
      "| `nova_app` | `nova_flow`, `nova_platform`, `nova_replay` |" "| `nova_app` | `nova_flow`, `nova_platform` |"
      "nova_app links 'flow, platform' there, but stands on 'flow, platform, replay'")
check(a_table_without_a_layer "" "| `nova_replay` |" "| `replay` |" "no row for nova_replay")

if(failures)
  message(FATAL_ERROR "The layer check:${failures}")
endif()
