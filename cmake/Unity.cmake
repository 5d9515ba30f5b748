# Unity builds: a target's sources are compiled in batches, each batch one unit that
# includes its sources in turn, so that the headers every source includes (Qt, gtest,
# the parameter records) are read once a batch rather than once a source. It cuts the
# build's compile time to about half.
#
# Sources need not be written for it. Each source is scanned for the names it defines at
# file level (a line that starts in the first column and defines something unqualified:
# the helpers of its unnamed namespace, its statics, its structs), and a batch takes
# only sources whose names differ: two sources that both define a `cell()` or a
# `t_title[3]` land in different batches. A source that defines a macro or uses a
# namespace closes its batch, so that neither reaches a source after it.
#
# A batch is a file in the build folder that includes its sources by a path relative to
# itself, so its text is the same in every clone and the compiler cache reuses it from
# another folder. Should a clash pass the scan all the same (a name defined on a line of
# its own, an indented definition), the build fails with the two definitions named; the
# source is then compiled alone with
#   set_source_files_properties(x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# before its target is made. Off by default (a change then recompiles its own source
# only); the test script turns it on.
option(VANTREL_UNITY "Compile the sources of each target in batches (unity build)" OFF)
set(VANTREL_UNITY_BATCH 8 CACHE STRING "Sources per batch of the unity build")

# The names `source` defines at file level, in `out` (with "(closes)" when it defines a
# macro or uses a namespace).
function(vantrel_unity_names source out)
  file(READ ${source} text)
  # Semicolons and brackets would split or join the lines as a CMake list.
  string(REPLACE ";" " @S" text "${text}")
  string(REPLACE "[" " @B" text "${text}")
  string(REPLACE "]" " " text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  # An indented line continues the line above (a declaration over several lines).
  string(REGEX REPLACE "\n[ \t]+" " " text "${text}")
  string(REGEX MATCHALL "\n[A-Za-z_#][^\n]*" lines "\n${text}")
  set(names)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line MATCHES "^#define +([A-Za-z_0-9]+)" OR line MATCHES "^using +namespace ")
      list(APPEND names "(closes)")
    elseif(line MATCHES "^using +[A-Za-z_0-9:]*::([A-Za-z_][A-Za-z0-9_]*) *@S")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^[A-Z][A-Z0-9_]* *\\( *([a-z_][A-Za-z0-9_]*) *,")
      # A macro that defines the name it is given first (`T3(t_title, ...)`).
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(namespace|template|extern|#|public|private|protected)")
    elseif(line MATCHES "^(struct|class|union|enum|enum +class|enum +struct) +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^[^(={@]*[^A-Za-z0-9_:@]([A-Za-z_][A-Za-z0-9_]*) *(\\(|=|{|@S|@B)")
      list(APPEND names ${CMAKE_MATCH_1})
      # The further names of a definition of several (`int a = 1, b = 2;`).
      if(CMAKE_MATCH_2 STREQUAL "=")
        string(REGEX REPLACE "@S.*" "" first "${line}")
        string(REGEX MATCHALL ", *[A-Za-z_][A-Za-z0-9_]* *(@B[^=]*)?=" more "${first}")
        foreach(m ${more})
          string(REGEX REPLACE "^, *([A-Za-z_][A-Za-z0-9_]*).*" "\\1" m "${m}")
          list(APPEND names ${m})
        endforeach()
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(vantrel_unity target)
  if(NOT VANTREL_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batchable)
  foreach(s ${sources})
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(skip ${s} SKIP_UNITY_BUILD_INCLUSION)
    string(FIND ${s} "${PROJECT_SOURCE_DIR}/" in_tree)
    string(FIND ${s} "${PROJECT_BINARY_DIR}/" in_build)
    # Only sources of the tree: generated ones differ between clones.
    if(s MATCHES "\\.cpp$" AND in_tree EQUAL 0 AND NOT in_build EQUAL 0 AND NOT skip)
      list(APPEND batchable ${s})
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batchable)
  # First fit: each source goes to the first open batch that defines none of its names.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(open)
  set(made 0)
  # Sources that close a batch come last, each the last source of a batch the others
  # began, so that they do not leave batches of one or two sources behind them.
  set(openers)
  set(closers)
  foreach(s ${batchable})
    vantrel_unity_names(${s} names)
    if("(closes)" IN_LIST names)
      list(REMOVE_ITEM names "(closes)")
      list(APPEND closers ${s})
    else()
      list(APPEND openers ${s})
    endif()
    set(names_${s} "${names}")
  endforeach()
  foreach(s ${openers} ${closers})
    set(names "${names_${s}}")
    set(closes OFF)
    if(s IN_LIST closers)
      set(closes ON)
    endif()
    set(chosen "")
    foreach(b ${open})
      set(clash OFF)
      foreach(n ${names})
        if(n IN_LIST batch_${b}_names)
          set(clash ON)
          break()
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${b})
        break()
      endif()
    endforeach()
    if(chosen STREQUAL "")
      set(chosen ${made})
      math(EXPR made "${made} + 1")
      list(APPEND open ${chosen})
      set(batch_${chosen}_names)
      set(batch_${chosen}_text "")
      set(batch_${chosen}_count 0)
    endif()
    file(RELATIVE_PATH rel ${dir} ${s})
    string(APPEND batch_${chosen}_text "#include \"${rel}\"\n")
    list(APPEND batch_${chosen}_names ${names})
    math(EXPR batch_${chosen}_count "${batch_${chosen}_count} + 1")
    if(closes OR batch_${chosen}_count EQUAL VANTREL_UNITY_BATCH)
      list(REMOVE_ITEM open ${chosen})
    endif()
  endforeach()
  set(batches)
  foreach(b RANGE 1 ${made})
    math(EXPR b "${b} - 1")
    # Written only when it changes, so that a configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${dir}/batch_${b}.cpp CONTENT "${batch_${b}_text}")
    list(APPEND batches ${dir}/batch_${b}.cpp)
  endforeach()
  # Batches of an earlier configure run that are no longer made.
  file(GLOB stale ${dir}/batch_*.cpp)
  list(REMOVE_ITEM stale ${batches})
  if(stale)
    file(REMOVE ${stale})
  endif()
  set_source_files_properties(${batchable} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()
