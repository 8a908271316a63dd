# Where the program finds its zone module, and how every build of main.cpp is
# linked.
#
# The module is installed in a folder of the program's own under the
# libraries; the program goes there from the folder of its own file. In the
# build tree the programs are built in src/ and the module in the folder the
# same path leads to from there, so both trees work alike.

include(GNUInstallDirs)

set(VELORIN_ZONE_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/velorin)
# the installed module, also where a program that cannot know its own file looks
set(VELORIN_ZONE_MODULE_INSTALLED ${CMAKE_INSTALL_FULL_LIBDIR}/velorin/velorin-zones.so)
file(RELATIVE_PATH VELORIN_ZONE_MODULE_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${VELORIN_ZONE_MODULE_INSTALLED})
set(VELORIN_PROGRAM_DIR ${PROJECT_BINARY_DIR}/src)
cmake_path(ABSOLUTE_PATH VELORIN_ZONE_MODULE_FROM_PROGRAM BASE_DIRECTORY ${VELORIN_PROGRAM_DIR}
           NORMALIZE OUTPUT_VARIABLE velorin_built_module)
cmake_path(GET velorin_built_module PARENT_PATH VELORIN_ZONE_MODULE_BUILD_DIR)
cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${velorin_built_module}" NORMALIZE velorin_module_inside)
if(NOT velorin_module_inside)
  message(FATAL_ERROR "The zone module would be built outside the build folder, at "
                      "${velorin_built_module}: CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_LIBDIR "
                      "must lead from one folder below the build folder to one inside it.")
endif()

# velorin_program(<target>): a build of main.cpp beside the program, so that
# it finds the zone module. Outside the sanitizer build the C++ runtime is
# linked in: the program then starts without loading the shared C++ library,
# which only the module brings, at the first name.
function(velorin_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELORIN_PROGRAM_DIR})
  add_dependencies(${target} velorin-zones)
  if(NOT VELORIN_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
