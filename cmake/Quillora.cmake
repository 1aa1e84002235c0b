# Shared helpers for the build. Every source folder is a static library whose sources are
# found by glob, so that adding a file needs no edit of a shared list.

# quillora_add_subdirs(dir...): adds each listed folder that holds a CMakeLists.txt.
function(quillora_add_subdirs)
  foreach(d IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt")
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# quillora_add_all_subdirs(): adds every child folder that holds a CMakeLists.txt.
function(quillora_add_all_subdirs)
  cmake_parse_arguments(QA "" "" "EXCLUDE" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
       CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  if(QA_EXCLUDE)
    list(REMOVE_ITEM children ${QA_EXCLUDE})
  endif()
  foreach(d IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${d}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt")
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# quillora_library(NAME name [RECURSE] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [EXCLUDE pattern...])
# A static library from every .cpp/.h in the current folder (with RECURSE, also in its
# sub-folders). The include root is the source tree's top, so headers are named as
# "core/document/cd_label.h".
function(quillora_library)
  cmake_parse_arguments(QL "RECURSE" "NAME" "PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  if(QL_RECURSE)
    set(glob_mode GLOB_RECURSE)
  else()
    set(glob_mode GLOB)
  endif()
  file(${glob_mode} srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(pat IN LISTS QL_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${pat}")
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.cpp$|\\.h$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    # A folder that holds no code yet is an interface library, so that users can link it.
    add_library(${QL_NAME} INTERFACE)
    target_include_directories(${QL_NAME} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${QL_NAME} INTERFACE ${QL_PUBLIC_LIBS})
    return()
  endif()
  add_library(${QL_NAME} STATIC ${srcs})
  target_include_directories(${QL_NAME} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${QL_NAME} PUBLIC ${QL_PUBLIC_LIBS} PRIVATE ${QL_PRIVATE_LIBS})
endfunction()

# quillora_test(NAME name LIBS ...): one GoogleTest program from every .cpp in the current
# folder (files named fuzz_*.cpp excepted), its tests registered with CTest one by one,
# run on the offscreen Qt platform.
# With SERIAL the program's tests run alone (a real program on a virtual X server must not
# compete with the rest of the suite for the machine).
function(quillora_test)
  cmake_parse_arguments(QT "SERIAL" "NAME" "LIBS;SOURCES" ${ARGN})
  if(QT_SOURCES)
    set(srcs ${QT_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    list(FILTER srcs EXCLUDE REGEX "/fuzz_[^/]*\\.cpp$")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${QT_NAME} ${srcs})
  target_link_libraries(${QT_NAME} PRIVATE ${QT_LIBS} quillora_testsupport GTest::gtest GTest::gmock)
  set(serial FALSE)
  if(QT_SERIAL)
    set(serial TRUE)
  endif()
  # A test's time limit; the sanitizer build's instrumented code runs several times slower.
  set(time_limit 300)
  if(QUILLORA_SANITIZE)
    set(time_limit 1200)
  endif()
  gtest_discover_tests(${QT_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # Each property takes one value here: a list would be split into further names and values.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "QUILLORA_FIXTURES=set:${PROJECT_SOURCE_DIR}/../shared/fixtures"
               TIMEOUT ${time_limit} RUN_SERIAL ${serial})
endfunction()

# quillora_fuzz_target(NAME name SOURCE file LIBS ... [CORPUS dir])
# A fuzz entry point (LLVMFuzzerTestOneInput). With QUILLORA_FUZZ and clang it is a libFuzzer
# program; otherwise it is linked with a plain driver that runs the inputs named on its command
# line. Either way CTest replays the saved corpus as a regression test. The target fuzz_targets
# builds them all.
function(quillora_fuzz_target)
  cmake_parse_arguments(QF "" "NAME;SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${QF_NAME} ${QF_SOURCE})
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${QF_NAME})
  target_link_libraries(${QF_NAME} PRIVATE ${QF_LIBS})
  if(QUILLORA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${QF_NAME} PRIVATE -fsanitize=fuzzer,address,undefined,pointer-overflow)
    target_link_options(${QF_NAME} PRIVATE -fsanitize=fuzzer,address,undefined,pointer-overflow)
  else()
    target_link_libraries(${QF_NAME} PRIVATE quillora_fuzzdriver)
  endif()
  if(QF_CORPUS AND QUILLORA_BUILD_TESTS)
    add_test(NAME ${QF_NAME}.corpus COMMAND ${QF_NAME} ${QF_CORPUS})
    set_tests_properties(${QF_NAME}.corpus PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endif()
endfunction()

# quillora_benchmark(NAME name LIBS ...): a Google Benchmark program from every .cpp in the
# current folder. Benchmarks are built, never run by CTest.
function(quillora_benchmark)
  cmake_parse_arguments(QB "" "NAME" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${QB_NAME} ${srcs})
  target_link_libraries(${QB_NAME} PRIVATE ${QB_LIBS} quillora_benchmain)
endfunction()

# quillora_existing_targets(out name...): the listed targets that exist, in order.
function(quillora_existing_targets out)
  set(found)
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      list(APPEND found ${t})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
