# FLTK 1.3 for the views of the two dialog programs, as the interface target
# vorn_fltk. Only the view libraries and the dialog executables link it; the
# dialogs' logic libraries and the game stay free of the toolkit.
# fltk-config is asked first; a FLTK with a CMake package is taken otherwise.
find_program(FLTK_CONFIG_EXECUTABLE fltk-config)
add_library(vorn_fltk INTERFACE)
if(FLTK_CONFIG_EXECUTABLE)
  execute_process(COMMAND ${FLTK_CONFIG_EXECUTABLE} --includedir
                  OUTPUT_VARIABLE vorn_fltk_include OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${FLTK_CONFIG_EXECUTABLE} --ldflags
                  OUTPUT_VARIABLE vorn_fltk_ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(vorn_fltk_ldflags UNIX_COMMAND "${vorn_fltk_ldflags}")
  target_include_directories(vorn_fltk SYSTEM INTERFACE ${vorn_fltk_include})
  target_link_libraries(vorn_fltk INTERFACE ${vorn_fltk_ldflags})
else()
  find_package(FLTK 1.3 CONFIG QUIET PATHS /usr/lib/fltk)
  if(NOT FLTK_FOUND OR NOT TARGET fltk)
    message(FATAL_ERROR "FLTK 1.3 not found: install libfltk1.3-dev (scripts/deps)")
  endif()
  target_include_directories(vorn_fltk SYSTEM INTERFACE ${FLTK_INCLUDE_DIRS})
  target_link_libraries(vorn_fltk INTERFACE fltk)
endif()
