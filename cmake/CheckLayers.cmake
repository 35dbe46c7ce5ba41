# Includes point down only. Run as a script:
#   cmake -DROOT=<source tree> -P cmake/CheckLayers.cmake
# It names every include that reaches a higher layer and fails when there is one.
#
# Layers, bottom to top: framework < progrid < workspace < models < app, and no analysis includes
# another. Inside progrid the grid's folders are ranked as listed in PROGRID (folders on one line
# are siblings that include nothing of each other), and every folder of uikit/, grid/ and editors/
# must have a rank, as every folder of the engine: so an include between two folders of progrid points
# down, and no circle can pass through them.
# The workbook engine (xlsAdapter/) stands beside the grid: its folders are ranked as listed in
# ENGINE, its top-level files (the messages) serve all of them, and it knows nothing of the grid
# or its editors, nor they of it. gridio, which joins grid and engine, sits above them all.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: set ROOT to the source tree")
endif()
# A relative root (-DROOT=.) would match no file.
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(PROGRID
  "uikit/"
  "editors/"
  "grid/core/base/"
  "grid/core/cells/ grid/core/paint/ grid/core/files/ grid/core/search/"
  "grid/interaction/editing/"
  "grid/interaction/input/"
  "grid/dropdown/"
  "gridio/")
set(ENGINE compound records numformat formulas drawing workbook file)

# Each rule: a folder prefix of the including file, then a prefix its includes must not start with.
set(RULES)
foreach(up uikit/ grid/ editors/ xlsAdapter/ gridio/ workspace/ models/ app/)
  list(APPEND RULES "framework/|${up}")
endforeach()
set(ranked)
list(LENGTH PROGRID nranks)
math(EXPR lastrank "${nranks} - 1")
foreach(i RANGE ${lastrank})
  list(GET PROGRID ${i} line)
  string(REPLACE " " ";" lows "${line}")
  list(APPEND ranked ${lows})
  foreach(low IN LISTS lows)
    foreach(other IN LISTS lows)
      if(NOT other STREQUAL low)
        list(APPEND RULES "${low}|${other}|beside")
      endif()
    endforeach()
    foreach(j RANGE ${lastrank})
      if(j GREATER i)
        list(GET PROGRID ${j} highs)
        string(REPLACE " " ";" highs "${highs}")
        foreach(high IN LISTS highs)
          list(APPEND RULES "${low}|${high}")
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()
list(APPEND RULES "xlsAdapter/|gridio/" "xlsAdapter/|grid/" "xlsAdapter/|editors/" "xlsAdapter/|uikit/"
     "grid/|xlsAdapter/" "editors/|xlsAdapter/" "uikit/|xlsAdapter/")
foreach(lib uikit/ grid/ editors/ xlsAdapter/ gridio/)
  foreach(up workspace/ models/ app/)
    list(APPEND RULES "${lib}|${up}")
  endforeach()
endforeach()
foreach(up models/ app/)
  list(APPEND RULES "workspace/|${up}")
endforeach()
list(APPEND RULES "models/|app/")
file(GLOB models RELATIVE "${ROOT}/models" "${ROOT}/models/*")
foreach(m IN LISTS models)
  foreach(other IN LISTS models)
    if(NOT other STREQUAL m)
      list(APPEND RULES "models/${m}/|models/${other}/")
    endif()
  endforeach()
endforeach()
set(engine_ranked)
foreach(e IN LISTS ENGINE)
  list(APPEND engine_ranked "xlsAdapter/${e}/")
endforeach()
list(LENGTH ENGINE n)
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  list(GET ENGINE ${i} low)
  foreach(j RANGE ${last})
    if(j GREATER i)
      list(GET ENGINE ${j} high)
      list(APPEND RULES "xlsAdapter/${low}/|xlsAdapter/${high}/")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/framework/*.h" "${ROOT}/framework/*.cpp" "${ROOT}/uikit/*.h" "${ROOT}/uikit/*.cpp"
  "${ROOT}/grid/*.h" "${ROOT}/grid/*.cpp"
  "${ROOT}/editors/*.h" "${ROOT}/editors/*.cpp" "${ROOT}/xlsAdapter/*.h" "${ROOT}/xlsAdapter/*.cpp"
  "${ROOT}/gridio/*.h" "${ROOT}/gridio/*.cpp"
  "${ROOT}/workspace/*.h" "${ROOT}/workspace/*.cpp" "${ROOT}/models/*.h" "${ROOT}/models/*.cpp")

set(faults 0)
foreach(f IN LISTS sources)
  get_filename_component(dir "${f}" DIRECTORY)
  if(f MATCHES "^(uikit|grid|editors|gridio)/" AND NOT "${dir}/" IN_LIST ranked)
    message("${f} lies in ${dir}/, which has no rank among the grid's layers")
    math(EXPR faults "${faults} + 1")
  elseif(f MATCHES "^xlsAdapter/[^/]+/" AND NOT "${dir}/" IN_LIST engine_ranked)
    message("${f} lies in ${dir}/, which has no rank among the engine's layers")
    math(EXPR faults "${faults} + 1")
  endif()
  file(STRINGS "${ROOT}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    # The engine's messages serve every engine folder, so they include none.
    if(dir STREQUAL "xlsAdapter" AND inc MATCHES "^xlsAdapter/[^/]+/")
      message("${f} includes ${inc}: the engine's messages lie below every engine folder")
      math(EXPR faults "${faults} + 1")
    endif()
    foreach(rule IN LISTS RULES)
      string(REPLACE "|" ";" parts "${rule}")
      list(GET parts 0 where)
      list(GET parts 1 banned)
      set(relation below)
      list(LENGTH parts nparts)
      if(nparts GREATER 2)
        list(GET parts 2 relation)
      endif()
      string(FIND "${f}" "${where}" at)
      string(FIND "${inc}" "${banned}" hit)
      if(at EQUAL 0 AND hit EQUAL 0)
        message("${f} includes ${inc}: ${where} lies ${relation} ${banned}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} fault(s): an include that points up or aside, or a file outside the layers")
endif()
list(LENGTH sources count)
message("Layers: ${count} files, every include points down; no circle between the folders of progrid")
