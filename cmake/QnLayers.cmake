# The floors of src, from the bottom. A file includes headers of its own folder,
# of the folders of its own group and of lower floors; a folder of the same
# floor (a sibling) or of a higher floor is refused. An entry is a folder, a
# folder with all its sub-folders ("platform/*", one group: they include each
# other), or "*/forms" (the job forms of every subsystem, each a group of its
# own). Exact names are matched before patterns.
set(QN_FLOORS
  "platform/*"
  "core"
  "counters"
  "data"
  "jobs"
  "mig posting/framework"
  "exchange upload tax taxreturn vouchermedia tracks registers receivables sales pos proofs posting/inventory posting/sales posting/purchase posting/finance posting/manufacturing posting/other"
  "posting/engines"
  "controls report dialogs"
  "forms"
  "mig/forms"
  "*/forms"
  "shell"
  "app setup"
)

# qn_folder_floor(<floor out> <group out> <folder>): the floor (0 the lowest) and
# the group of a folder relative to src/; both empty for a folder on no floor.
function(qn_folder_floor floor_out group_out folder)
  set(${floor_out} "" PARENT_SCOPE)
  set(${group_out} "" PARENT_SCOPE)
  foreach(pass exact pattern)
    set(index 0)
    foreach(entries IN LISTS QN_FLOORS)
      string(REPLACE " " ";" entries "${entries}")
      foreach(entry IN LISTS entries)
        set(group "")
        if(pass STREQUAL "exact")
          if(folder STREQUAL entry)
            set(group "${entry}")
          endif()
        elseif(entry STREQUAL "*/forms")
          if(folder MATCHES "^[^/]+/forms$")
            set(group "${folder}")
          endif()
        elseif(entry MATCHES "^(.*)/\\*$")
          set(top "${CMAKE_MATCH_1}")
          if(folder STREQUAL top OR folder MATCHES "^${top}/")
            set(group "${entry}")
          endif()
        endif()
        if(NOT group STREQUAL "")
          set(${floor_out} ${index} PARENT_SCOPE)
          set(${group_out} "${group}" PARENT_SCOPE)
          return()
        endif()
      endforeach()
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
endfunction()

# qn_check_layers(<label> <file relative to src> <folder> <includes...>): fails on an
# include of a sibling or of a higher floor. Includes are the quoted ones with a folder.
function(qn_check_layers label rel folder)
  qn_folder_floor(floor group "${folder}")
  if(floor STREQUAL "")
    message(FATAL_ERROR "qn_add_module(${label}): folder src/${folder} is on no floor of cmake/QnLayers.cmake")
  endif()
  foreach(line IN LISTS ARGN)
    if(NOT line MATCHES "\"(([^\"]*)/[^\"/]*)\"")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    if(included STREQUAL folder)
      continue()
    endif()
    qn_folder_floor(other other_group "${included}")
    if(other STREQUAL "" OR other_group STREQUAL group OR other LESS floor)
      continue()
    endif()
    if(other EQUAL floor)
      set(why "a sibling on the same floor")
    else()
      set(why "a higher floor")
    endif()
    message(FATAL_ERROR "qn_add_module(${label}): src/${rel} in src/${folder} includes \"${header}\" "
                        "of src/${included}, ${why} (cmake/QnLayers.cmake)")
  endforeach()
endfunction()
