# The layers, one static library each (ravel_<layer>), from the bottom up.
# A layer names the layers below it that it may use and the outside libraries
# it needs; nothing else is on its link line.
#
# The build enforces it: for every layer a small program (ravel_<layer>_layer_check,
# under layer-check/, built with everything else) links the layer's library
# whole (every object, used or not) with only what the layer declares. Code
# that calls into a layer it may not use leaves an undefined reference there,
# and the build fails. What linking cannot see (headers of a toolkit) is
# checked by tests/CheckLayers.cmake.

define_property(GLOBAL PROPERTY RAVEL_LAYERS BRIEF_DOCS "Layers defined so far" FULL_DOCS "Layers defined so far")
set_property(GLOBAL PROPERTY RAVEL_LAYERS "")

# ravel_layer(<name> SOURCES <files> [LAYERS <layers below>] [LIBS <outside libraries>])
function(ravel_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LAYERS;LIBS")
    get_property(defined GLOBAL PROPERTY RAVEL_LAYERS)
    set(below "")
    foreach(layer IN LISTS arg_LAYERS)
        if(NOT layer IN_LIST defined)
            message(FATAL_ERROR "layer ${name}: ${layer} is not a layer below it (layers so far: ${defined})")
        endif()
        list(APPEND below ravel_${layer})
    endforeach()
    add_library(ravel_${name} STATIC ${arg_SOURCES})
    target_include_directories(ravel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(ravel_${name} PUBLIC ${below} ${arg_LIBS})

    add_executable(ravel_${name}_layer_check ${CMAKE_SOURCE_DIR}/cmake/LayerCheck.cpp)
    target_link_libraries(ravel_${name}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,ravel_${name}>")
    set_target_properties(ravel_${name}_layer_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-check)
    set_property(GLOBAL APPEND PROPERTY RAVEL_LAYERS ${name})
endfunction()
