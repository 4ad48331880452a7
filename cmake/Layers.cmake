# The folders' layers, enforced by the build. Every folder is a target that may include only the
# folders it may see (README.md, "Layout"). Its include root is a folder of its own under the
# build tree, holding links to those folders and nothing else, so `#include "ui/Zemry.h"` in a
# target that may not see ui/ fails to compile: the header is not found. No target has the
# project's root on its include path, and include roots are never handed on to users: each
# target names what it sees itself.
#
# Properties on a layer target:
#   KELVANE_FOLDERS  the folders (or single headers) it holds, relative to the project's root:
#                    what a target that sees this layer may include from it;
#   KELVANE_VISIBLE  everything its own sources may include: its folders and those it sees;
#   KELVANE_LIBRARY  what a target that sees it links (the platform's parts all stand for the
#                    one platform library); the layer itself when unset.

set(KELVANE_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# kelvane_include_root(<target> <path>...): gives <target> the include root
# include-roots/<target> holding a link to each <path>, and nothing else.
function(kelvane_include_root target)
    set(paths ${ARGN})
    list(REMOVE_DUPLICATES paths)
    set(root ${KELVANE_INCLUDE_ROOTS}/${target})
    # Removes the links of an earlier configuration; it never follows them.
    file(REMOVE_RECURSE ${root})
    foreach(path IN LISTS paths)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
            message(FATAL_ERROR "${target} sees ${path}, which does not exist")
        endif()
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PRIVATE ${root})
    set_target_properties(${target} PROPERTIES KELVANE_VISIBLE "${paths}"
                                               KELVANE_INCLUDE_ROOT ${root})
endfunction()

# The library a target links when it sees <layer>.
function(_kelvane_library_of layer output)
    get_target_property(library ${layer} KELVANE_LIBRARY)
    if(NOT library)
        set(library ${layer})
    endif()
    set(${output} ${library} PARENT_SCOPE)
endfunction()

# kelvane_layer(<target> FOLDERS <path>... [SEES <layer>...]): <target> holds FOLDERS, includes
# from them and from the folders of each layer it SEES, and links those layers. A layer that is
# an INTERFACE library (headers alone) only names its folders. Parts of one library (the same
# KELVANE_LIBRARY) see each other's folders without linking each other.
function(kelvane_layer target)
    cmake_parse_arguments(ARG "" "" "FOLDERS;SEES" ${ARGN})
    set_property(TARGET ${target} PROPERTY KELVANE_FOLDERS ${ARG_FOLDERS})
    _kelvane_library_of(${target} own_library)
    set(visible ${ARG_FOLDERS})
    set(libraries)
    foreach(layer IN LISTS ARG_SEES)
        get_target_property(folders ${layer} KELVANE_FOLDERS)
        if(NOT folders)
            message(FATAL_ERROR "${target} sees ${layer}, which is not a layer")
        endif()
        list(APPEND visible ${folders})
        _kelvane_library_of(${layer} library)
        if(NOT library STREQUAL own_library)
            list(APPEND libraries ${library})
        endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set_property(TARGET ${target} PROPERTY KELVANE_VISIBLE ${visible})
        target_link_libraries(${target} INTERFACE ${libraries})
    else()
        kelvane_include_root(${target} ${visible})
        target_link_libraries(${target} PUBLIC ${libraries})
    endif()
endfunction()

# kelvane_layer_member(<target> OF <layer>): <target> holds sources of <layer>'s folders (built
# apart from it, as the tweak's initialisers and kelvane-sim's main are): it uses the layer's own
# include root and links the layer.
function(kelvane_layer_member target)
    cmake_parse_arguments(ARG "" "OF" "" ${ARGN})
    get_target_property(root ${ARG_OF} KELVANE_INCLUDE_ROOT)
    target_include_directories(${target} PRIVATE ${root})
    _kelvane_library_of(${ARG_OF} library)
    target_link_libraries(${target} PRIVATE ${library})
endfunction()

# kelvane_sees_what_it_tests(<target> FOLDERS <path>... TESTS <target>...): a test, benchmark or
# fuzz target sees its own FOLDERS and everything that each layer it TESTS sees. Targets without
# layers among TESTS (libraries of the system) add nothing.
function(kelvane_sees_what_it_tests target)
    cmake_parse_arguments(ARG "" "" "FOLDERS;TESTS" ${ARGN})
    set(visible ${ARG_FOLDERS})
    foreach(tested IN LISTS ARG_TESTS)
        if(TARGET ${tested})
            get_target_property(folders ${tested} KELVANE_VISIBLE)
            if(folders)
                list(APPEND visible ${folders})
            endif()
        endif()
    endforeach()
    kelvane_include_root(${target} ${visible})
endfunction()
