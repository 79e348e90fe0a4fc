# Programs, tools and benchmarks use the engine only through its public headers (isam/*.h), and
# the public headers include nothing of the engine's insides (isam/<folder>/...). Run with
# cmake -DSOURCE_DIR=<source root> -P public_headers.cmake; lists every include that breaks this.
set(outside host screen common load post setup term tools bench)
set(files)
foreach(folder ${outside})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND files ${found})
endforeach()
file(GLOB public_headers ${SOURCE_DIR}/isam/*.h)
list(APPEND files ${public_headers})

set(offenders)
foreach(path ${files})
  file(STRINGS ${path} includes REGEX "^#include \"isam/[^/\"]+/")
  foreach(line ${includes})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${path})
    list(APPEND offenders "${name}: ${line}")
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n" report)
  message(FATAL_ERROR "includes of the engine's insides:\n${report}")
endif()
