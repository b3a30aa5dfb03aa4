# qn_add_module, which library a src folder belongs to, and the configure-time
# checks that keep widgets out of qn_core. Scriptable (cmake -P): tests/cmake runs
# it on fixture folders.
#
# A folder belongs to qn_ui when its first part is one of QN_UI_FOLDERS or any of
# its parts is "forms" (mig/forms); every other folder belongs to qn_core.
set(QN_UI_FOLDERS controls forms shell dialogs report app setup)

# The floors of the folders and the check of their includes.
include(${CMAKE_CURRENT_LIST_DIR}/QnLayers.cmake)

# Qt modules only qn_ui links: a qn_core file may include none of their headers.
set(QN_UI_QT_MODULES Gui Widgets PrintSupport SerialPort)

# The same rule as one regular expression over a folder relative to src/.
list(JOIN QN_UI_FOLDERS "|" _qn_ui_tops)
set(QN_UI_FOLDER_REGEX "^(${_qn_ui_tops})(/|$)|(^|/)forms(/|$)")
unset(_qn_ui_tops)

# qn_folder_library(<out> <folder>): qn_ui or qn_core for a folder relative to src/.
function(qn_folder_library out folder)
  if(folder MATCHES "${QN_UI_FOLDER_REGEX}")
    set(${out} qn_ui PARENT_SCOPE)
  else()
    set(${out} qn_core PARENT_SCOPE)
  endif()
endfunction()

# The header folders of QN_UI_QT_MODULES (QtGui, QtWidgets, ...), taken from the
# imported Qt targets; set once, where the Qt packages have been found.
function(qn_find_ui_header_dirs out)
  set(dirs)
  foreach(module IN LISTS QN_UI_QT_MODULES)
    if(NOT TARGET Qt6::${module})
      continue()
    endif()
    get_target_property(includes Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS includes)
      if(dir MATCHES "/Qt${module}$" AND IS_DIRECTORY "${dir}")
        list(APPEND dirs "${dir}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

# qn_check_module(<label> <library> <absolute files...>)
# Fails when a file's folder belongs to the other library, when a file includes a
# sibling folder or a higher floor (QnLayers.cmake), or when a qn_core file
# includes a header of a Qt module only qn_ui links (found in QN_UI_HEADER_DIRS)
# or a header of a qn_ui folder. QN_SRC_ROOT is the src folder.
function(qn_check_module label library)
  if(NOT library STREQUAL "qn_core" AND NOT library STREQUAL "qn_ui")
    message(FATAL_ERROR "qn_add_module(${label}): LIBRARY must be qn_core or qn_ui, not ${library}")
  endif()
  list(JOIN QN_UI_QT_MODULES "|" ui_modules)
  set(qt_headers)
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH rel "${QN_SRC_ROOT}" "${file}")
    get_filename_component(folder "${rel}" DIRECTORY)
    qn_folder_library(expected "${folder}")
    if(NOT expected STREQUAL library)
      message(FATAL_ERROR "qn_add_module(${label}): folder src/${folder} belongs to ${expected}, "
                          "not ${library} (src/${rel})")
    endif()
    # Only Qt headers and headers of other folders can break the rules.
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*(<[Qq]|\"[^\"]*/)")
    if(library STREQUAL "qn_core")
      foreach(line IN LISTS includes)
        if(line MATCHES "\"(([^\"]*)/[^\"/]*)\"")
          set(header "${CMAKE_MATCH_1}")
          set(included "${CMAKE_MATCH_2}")
          if(included MATCHES "${QN_UI_FOLDER_REGEX}")
            message(FATAL_ERROR "qn_add_module(${label}): src/${rel} in qn_core folder src/${folder} "
                                "includes \"${header}\" of qn_ui folder src/${included}")
          endif()
        elseif(line MATCHES "<([^>]+)>")
          set(header "${CMAKE_MATCH_1}")
          list(APPEND qt_headers "${header}")
          set(file_of_${header} "${rel}")
        endif()
      endforeach()
    endif()
    qn_check_layers(${label} "${rel}" "${folder}" ${includes})
  endforeach()
  # Each Qt header once per module: a name of QtGui, QtWidgets, ... is refused.
  list(REMOVE_DUPLICATES qt_headers)
  foreach(header IN LISTS qt_headers)
    set(module)
    if(header MATCHES "^Qt(${ui_modules})(/|$)")
      set(module "${CMAKE_MATCH_1}")
    else()
      foreach(dir IN LISTS QN_UI_HEADER_DIRS)
        if(EXISTS "${dir}/${header}")
          get_filename_component(module "${dir}" NAME)
          string(REGEX REPLACE "^Qt" "" module "${module}")
          break()
        endif()
      endforeach()
    endif()
    if(module)
      set(rel "${file_of_${header}}")
      get_filename_component(folder "${rel}" DIRECTORY)
      message(FATAL_ERROR "qn_add_module(${label}): src/${rel} in qn_core folder src/${folder} "
                          "includes <${header}> of Qt ${module}, which only qn_ui links")
    endif()
  endforeach()
endfunction()

# qn_add_module(<folder> LIBRARY <qn_core|qn_ui> SOURCES <files...>)
# Adds one src folder's sources to the library it belongs to; refuses a folder
# listed under the other library and a qn_core file that includes widget headers.
function(qn_add_module folder)
  cmake_parse_arguments(ARG "" "LIBRARY" "SOURCES" ${ARGN})
  if(NOT ARG_LIBRARY)
    message(FATAL_ERROR "qn_add_module(${folder}): LIBRARY is required")
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  qn_check_module(${folder} ${ARG_LIBRARY} ${ARG_SOURCES})
  target_sources(${ARG_LIBRARY} PRIVATE ${ARG_SOURCES})
endfunction()
