# The layers, one static library each (ravel_<layer>), from the bottom up.
# A layer names the layers below it that it may use and the outside libraries
# it needs, and links them privately: what uses a layer gets none of them
# through it but the link itself, so a program or test links what it uses.
#
# The build checks both lists, for every layer, with everything else:
# - Its calls (layer-check/ravel_<layer>.symbols, cmake/LayerSymbols.cmake):
#   the symbols the layer's objects refer to (nm, the toolchain's CMAKE_NM)
#   must not be defined only by a layer it does not declare, above it or
#   below it. A call from cli/ into ini/ fails the build, naming the two
#   layers and the function, even though ini is on cli's final link line
#   through config.
# - Its link line (the program ravel_<layer>_layer_check under layer-check/):
#   the whole library (every object, used or not) linked with what it
#   declares and what those declare in turn, so an outside library it uses
#   but does not name leaves an undefined reference.
# What neither sees (headers of a toolkit) is checked by tests/CheckLayers.cmake.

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
    target_link_libraries(ravel_${name} PRIVATE ${below} ${arg_LIBS})

    add_executable(ravel_${name}_layer_check ${CMAKE_SOURCE_DIR}/cmake/LayerCheck.cpp)
    target_link_libraries(ravel_${name}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,ravel_${name}>")
    set_target_properties(ravel_${name}_layer_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-check)
    set_property(GLOBAL APPEND PROPERTY RAVEL_LAYERS ${name})
    set_property(GLOBAL PROPERTY RAVEL_LAYER_USES_${name} ${arg_LAYERS})
endfunction()

# c++filt of the same toolchain as CMAKE_NM, for the names in the messages.
get_filename_component(ravel_nm_dir "${CMAKE_NM}" DIRECTORY)
get_filename_component(ravel_nm_name "${CMAKE_NM}" NAME)
string(REGEX REPLACE "nm(-?[0-9.]*)$" "c++filt\\1" ravel_cxxfilt_name "${ravel_nm_name}")
string(REGEX REPLACE "nm(-?[0-9.]*)$" "cxxfilt\\1" ravel_llvm_cxxfilt_name "${ravel_nm_name}")
find_program(RAVEL_CXXFILT NAMES ${ravel_cxxfilt_name} ${ravel_llvm_cxxfilt_name} c++filt HINTS "${ravel_nm_dir}")

# Once every layer is known (at the end of the top-level CMakeLists.txt): a
# check of each layer's symbols against all the layers it does not declare.
function(ravel_layer_symbol_checks)
    if(NOT CMAKE_NM)
        message(FATAL_ERROR "The layer check needs nm (CMAKE_NM), which the toolchain did not provide")
    endif()
    get_property(layers GLOBAL PROPERTY RAVEL_LAYERS)
    foreach(name IN LISTS layers)
        get_property(uses GLOBAL PROPERTY RAVEL_LAYER_USES_${name})
        set(declared "")
        set(other_names "")
        set(other_archives "")
        set(archives "")
        foreach(layer IN LISTS layers)
            list(APPEND archives ravel_${layer})
            if(layer STREQUAL name)
                continue()
            elseif(layer IN_LIST uses)
                list(APPEND declared $<TARGET_FILE:ravel_${layer}>)
            else()
                list(APPEND other_names ${layer})
                list(APPEND other_archives $<TARGET_FILE:ravel_${layer}>)
            endif()
        endforeach()
        set(stamp ${CMAKE_BINARY_DIR}/layer-check/ravel_${name}.symbols)
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DCXXFILT=${RAVEL_CXXFILT} -DLAYER=${name}
                    -DARCHIVE=$<TARGET_FILE:ravel_${name}> "-DDECLARED=${declared}"
                    "-DOTHER_NAMES=${other_names}" "-DOTHER_ARCHIVES=${other_archives}" -DSTAMP=${stamp}
                    -P ${CMAKE_SOURCE_DIR}/cmake/LayerSymbols.cmake
            DEPENDS ${archives} ${CMAKE_SOURCE_DIR}/cmake/LayerSymbols.cmake
            COMMENT "Checking the calls of layer ${name}"
            VERBATIM)
        add_custom_target(ravel_${name}_layer_symbols ALL DEPENDS ${stamp})
    endforeach()
endfunction()
cmake_language(DEFER CALL ravel_layer_symbol_checks)
