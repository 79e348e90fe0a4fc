# The engine's insides form layers, each using only the ones below it (ARCHITECTURE.md draws them).
# Every #include "isam/..." line of isam/ is checked against the table below: an include that
# runs up, or sideways to a layer that is not below, is listed and fails the test. isam/ includes
# nothing of the programs either: only host/ and the engine itself.
# cmake -DSOURCE_DIR=<source root> -P include_layers.cmake
cmake_minimum_required(VERSION 3.20)
#
# The vocabulary: headers at isam/'s top (with their sources) that every layer may use, because
# they include nothing but one another.
set(vocabulary status error_codes key_string keys key_definition table_names rebuild_terms)
# The public face of the operations: engine.h belongs to core.
set(core_faces engine)

# What each layer may include besides itself and the vocabulary.
set(uses_file)
set(uses_pager file)
set(uses_log pager file)
set(uses_net log pager file)
set(uses_btree pager file)
set(uses_core net log btree pager file)
set(uses_rebuild core net log btree pager file)
set(uses_top rebuild core net log btree pager file)
set(uses_vocabulary)
set(layers file pager log net btree core rebuild top vocabulary)

# The layer of a path under isam/ (isam/pager/table.h, isam/engine.h, ...).
function(layer_of path result)
  if(path MATCHES "^isam/([^/]+)/")
    set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(stem ${path} NAME_WE)
  if(stem IN_LIST vocabulary)
    set(${result} vocabulary PARENT_SCOPE)
  elseif(stem IN_LIST core_faces)
    set(${result} core PARENT_SCOPE)
  else()
    set(${result} top PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/isam/*.h ${SOURCE_DIR}/isam/*.cpp)
set(offenders)
foreach(path ${files})
  layer_of(${path} from)
  if(NOT from IN_LIST layers)
    list(APPEND offenders "${path}: in a folder that is no layer (${from})")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${path} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
    if(target MATCHES "^host/")
      continue()
    endif()
    if(NOT target MATCHES "^isam/")
      list(APPEND offenders "${path}: ${line} (outside the engine and host/)")
      continue()
    endif()
    layer_of(${target} to)
    if(to STREQUAL from OR to STREQUAL "vocabulary" OR to IN_LIST uses_${from})
      continue()
    endif()
    list(APPEND offenders "${path}: ${line} (${from} may not use ${to})")
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n" report)
  message(NOTICE "${report}")
  message(FATAL_ERROR "includes against the engine's layers, listed above")
endif()
