# Fuzzing builds. With -DVD_FUZZ=ON and clang every library is compiled with libFuzzer's
# coverage instrumentation and AddressSanitizer and UndefinedBehaviorSanitizer, and fuzz/ adds
# one fuzz_NAME executable per reader of outside bytes. With another compiler nothing of fuzz/
# is built. Included from the top CMakeLists.txt before the libraries are added.
option(VD_FUZZ "Build the libFuzzer targets under fuzz/ (needs clang)" OFF)
set(VD_FUZZ_ENABLED OFF)
if(VD_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(VD_FUZZ_ENABLED ON)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  else()
    message(WARNING "VD_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++): no fuzz target is built")
  endif()
endif()
