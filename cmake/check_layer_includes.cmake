# Checks that every layer's own compile command cannot reach the headers of a layer above it (or of a sibling),
# while it still reaches its own and those below. Each probe is preprocessed with the exact command the build
# uses for a source of that layer (from compile_commands.json), so the check follows whatever include path the
# targets really have.
#
#   cmake -DBUILD_DIR=<build> -P check_layer_includes.cmake
cmake_minimum_required(VERSION 3.25)

# layer | headers it must reach | headers it must not reach (comma-separated)
set(QNZ_PROBES
  "core|core/routing/app_routes.h|platform/desktop_text_recognition.h,features/auth/data/auth_service.h,desktop/shell/desktop_root_shell.h,app/app_registrations.h"
  "platform|core/routing/app_routes.h,platform/desktop_text_recognition.h|features/auth/data/auth_service.h,desktop/shell/desktop_root_shell.h,app/app_registrations.h"
  "features|core/routing/app_routes.h,features/auth/data/auth_service.h|platform/desktop_text_recognition.h,desktop/shell/desktop_root_shell.h,app/app_registrations.h"
  "desktop|features/auth/data/auth_service.h,desktop/shell/desktop_root_shell.h|platform/desktop_text_recognition.h,app/app_registrations.h"
)

get_filename_component(BUILD_DIR "${BUILD_DIR}" ABSOLUTE)
set(probe_dir ${BUILD_DIR}/layer_probe)
file(MAKE_DIRECTORY ${probe_dir})

# The arguments of a compile command of `layer`, without its source, output, dependency-file and forced-include
# arguments.
# CMake writes each field of compile_commands.json on a line of its own, and the command names the object
# file under CMakeFiles/<target>.dir/ (also for a unity build's combined sources).
function(layer_command layer out_args)
  file(STRINGS ${BUILD_DIR}/compile_commands.json lines REGEX "^ *\"command\": .*CMakeFiles/qnz_${layer}\\.dir/")
  if(NOT lines)
    message(FATAL_ERROR "no compile command of qnz_${layer} in compile_commands.json")
  endif()
  list(GET lines 0 line)
  string(REGEX REPLACE "^ *\"command\": \"(.*)\",? *$" "\\1" command "${line}")
  string(REPLACE "\\\"" "\"" command "${command}")
  string(REPLACE "\\\\" "\\" command "${command}")
  # clang takes the precompiled header as front-end arguments: -Xclang -include-pch -Xclang <pch> and
  # -Xclang -include -Xclang <header>.
  string(REGEX REPLACE "-Xclang +-include(-pch)? +-Xclang +[^ ]+" "" command "${command}")
  separate_arguments(args UNIX_COMMAND "${command}")
  set(kept)
  set(skip_next FALSE)
  foreach(arg IN LISTS args)
    if(skip_next)
      set(skip_next FALSE)
    elseif(arg MATCHES "^-(o|c|MT|MF|MQ|include)$") # the precompiled header is not needed to find a header
      set(skip_next TRUE)
    elseif(NOT arg MATCHES "^-(MD|MMD)$" AND NOT arg MATCHES "ccache$")
      list(APPEND kept "${arg}")
    endif()
  endforeach()
  set(${out_args} "${kept}" PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(probe IN LISTS QNZ_PROBES)
  string(REPLACE "|" ";" parts "${probe}")
  list(GET parts 0 layer)
  list(GET parts 1 reachable)
  list(GET parts 2 unreachable)
  string(REPLACE "," ";" reachable "${reachable}")
  string(REPLACE "," ";" unreachable "${unreachable}")
  layer_command(${layer} args)
  foreach(kind reachable unreachable)
    foreach(header IN LISTS ${kind})
      string(MAKE_C_IDENTIFIER "${layer}_${header}" name)
      set(probe_source ${probe_dir}/${name}.cpp)
      file(WRITE ${probe_source} "#include \"${header}\"\n")
      execute_process(COMMAND ${args} -E ${probe_source} -o ${probe_dir}/${name}.i
        WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
      # g++ and clang word a missing header differently.
      string(FIND "${error}" "${header}: No such file or directory" not_found)
      if(not_found EQUAL -1)
        string(FIND "${error}" "'${header}' file not found" not_found)
      endif()
      if(kind STREQUAL "reachable" AND NOT result EQUAL 0)
        message(SEND_ERROR "${layer} cannot include ${header}:\n${error}")
        math(EXPR failures "${failures} + 1")
      elseif(kind STREQUAL "unreachable" AND result EQUAL 0)
        message(SEND_ERROR "${layer} can include ${header}, a header of a layer it must not see")
        math(EXPR failures "${failures} + 1")
      elseif(kind STREQUAL "unreachable" AND not_found EQUAL -1)
        message(SEND_ERROR "${layer} including ${header} failed for another reason:\n${error}")
        math(EXPR failures "${failures} + 1")
      else()
        message(STATUS "${layer}: ${header} ${kind}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} layer include checks failed")
endif()
