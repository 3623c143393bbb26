# Vorbel is one library per folder, each layer above the one before it:
#
#     host_link  <-  common  <-  framework  <-  shelf  <-  plugin (the shared library Vorbel)
#
# A layer's target sees the platform's headers, its own and those of the layers it links, each
# through a folder of the build tree that holds only a link to that layer's folder. A header of
# a layer above is on no include path of the layers below it: including one does not compile,
# and each wall has a test that proves it (vorbel_wall).

# vorbel_layer(<target> SOURCES <files...> [BELOW <layer targets...>])
# The layer of the current folder, included as "<folder>/<header>.h".
function(vorbel_layer target)
    cmake_parse_arguments(L "" "" "SOURCES;BELOW" ${ARGN})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(include_dir ${CMAKE_BINARY_DIR}/layers/${folder})
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${folder} SYMBOLIC)
    add_library(${target} STATIC ${L_SOURCES})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${include_dir}>)
    target_link_libraries(${target} PUBLIC ${L_BELOW} vplatform Qt6::Widgets Qt6::Sql)
endfunction()

# vorbel_wall(<test name> PROBE <source> LINKS <targets...> MISSING <header>)
# The proof of a wall: a source built with the settings of the targets it links includes a
# header from the other side of the wall, and must fail to compile for the want of exactly that
# header. Built only by its test, which runs the build tree's build; the walls' tests take
# turns, as two builds of one tree at once would race.
function(vorbel_wall name)
    cmake_parse_arguments(W "" "PROBE;MISSING" "LINKS" ${ARGN})
    add_library(${name}_probe OBJECT EXCLUDE_FROM_ALL ${W_PROBE})
    target_link_libraries(${name}_probe PRIVATE ${W_LINKS})
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name}_probe)
    set_tests_properties(${name} PROPERTIES
        PASS_REGULAR_EXPRESSION "${W_MISSING}: No such file"
        RESOURCE_LOCK vorbel_build_tree
        TIMEOUT 120)
endfunction()
