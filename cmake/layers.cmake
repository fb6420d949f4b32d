# The layers of the game, bottom up, each with the layers it stands on. A layer is the folder
# src/<layer>/ and the library nova_<layer>, which links the layers it stands on; its files
# include headers of its own folder and of the layers below it, never above. The build makes
# the libraries from this list (CMakeLists.txt), and the include check (check_layers.cmake)
# holds the sources and the table of docs/architecture.md to it. Files directly in src/ (the
# two entries, main.cpp and web_main.cpp) stand above every layer.
set(NOVA_LAYERS console game pictures mission flow platform replay app)
set(NOVA_LAYER_console_ON "")
set(NOVA_LAYER_game_ON console)
set(NOVA_LAYER_pictures_ON game)
set(NOVA_LAYER_mission_ON pictures)
set(NOVA_LAYER_flow_ON mission)
# Beside the game: the real doors (src/platform/web/ the browser's), and recording and replaying.
set(NOVA_LAYER_platform_ON console)
set(NOVA_LAYER_replay_ON console)
# The terminal's application between flow and main: the recording session and the command line.
set(NOVA_LAYER_app_ON flow platform replay)
# The layers only the terminal's game has: the browser build takes its doors from
# src/platform/web/ alone, and its entry is web_main.cpp.
set(NOVA_TERMINAL_LAYERS platform app)

# Every layer below `layer`: those it stands on, and theirs.
function(nova_layers_below layer out)
  set(below "")
  set(todo ${NOVA_LAYER_${layer}_ON})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST below)
      list(APPEND below ${next})
      list(APPEND todo ${NOVA_LAYER_${next}_ON})
    endif()
  endwhile()
  set(${out} ${below} PARENT_SCOPE)
endfunction()
