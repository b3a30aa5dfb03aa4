# qn_add_module on fixture folders: each case writes a small src tree, runs
# qn_add_module in a cmake -P process of its own (a refusal ends that process)
# and compares the outcome.
#   cmake -DQN_SOURCE_DIR=<repo> -DQN_WORK_DIR=<dir> "-DQN_UI_HEADER_DIRS=<a|b|...>" -P ModulesTest.cmake

if(QN_CASE_LIBRARY)
  # One case: the module's target is not there in script mode, so only the
  # checks run.
  function(target_sources)
  endfunction()
  include(${QN_SOURCE_DIR}/cmake/QnModules.cmake)
  set(QN_SRC_ROOT ${QN_WORK_DIR}/src)
  string(REPLACE "|" ";" QN_UI_HEADER_DIRS "${QN_UI_HEADER_DIRS}")
  set(CMAKE_CURRENT_SOURCE_DIR ${QN_SRC_ROOT}/${QN_CASE_FOLDER})
  file(GLOB files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  qn_add_module(${QN_CASE_FOLDER} LIBRARY ${QN_CASE_LIBRARY} SOURCES ${files})
  message("accepted")
  return()
endif()

set(failures 0)

# qn_case(<name> <library> <folder> <expected output regex> <file> <text> [<file> <text>...])
function(qn_case name library folder expected)
  set(work ${QN_WORK_DIR}/${name})
  file(REMOVE_RECURSE ${work})
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files file text)
    file(WRITE ${work}/src/${folder}/${file} "${text}\n")
  endwhile()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DQN_SOURCE_DIR=${QN_SOURCE_DIR} -DQN_WORK_DIR=${work}
            "-DQN_UI_HEADER_DIRS=${QN_UI_HEADER_DIRS}" -DQN_CASE_LIBRARY=${library}
            -DQN_CASE_FOLDER=${folder} -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
  if(expected STREQUAL "accepted")
    set(ok FALSE)
    if(status EQUAL 0 AND flat MATCHES "accepted")
      set(ok TRUE)
    endif()
  else()
    set(ok FALSE)
    if(NOT status EQUAL 0 AND flat MATCHES "${expected}")
      set(ok TRUE)
    endif()
  endif()
  if(ok)
    message(STATUS "ok ${name}")
  else()
    message(STATUS "FAILED ${name}: expected ${expected}, exit ${status}:\n${out}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

# A qn_core folder with Qt Core headers whose names look like the GUI's, other
# qn_core folders, its own headers and a commented-out widget header.
qn_case(core_clean qn_core core accepted
  Fine.h "#pragma once\n#include <QRectF>\n#include <QtCore/QString>\n#include \"platform/db/Dataset.h\""
  Fine.cpp "#include \"core/Fine.h\"\n#include \"Local.h\"\n#include <QTextStream>\n#include <sqlite3.h>\n// #include <QWidget>\n#include \"platform/report_names.h\""
  Local.h "#pragma once")
qn_case(report_clean qn_ui report accepted
  Render.cpp "#include <QPainter>\n#include <QPrinter>\n#include \"platform/db/Dataset.h\"")
qn_case(job_form_clean qn_ui mig/forms accepted
  TfrmMIG.cpp "#include <QDialog>\n#include \"controls/DBGrid.h\"")

# A folder listed under the other library.
qn_case(dialogs_under_data qn_ui data/dialogs
  "qn_add_module\\(data/dialogs\\): folder src/data/dialogs belongs to qn_core, not qn_ui \\(src/data/dialogs/LoginForm.cpp\\)"
  LoginForm.cpp "#include <QDialog>")
qn_case(report_in_core qn_core report
  "folder src/report belongs to qn_ui, not qn_core \\(src/report/ReportEngine.h\\)"
  ReportEngine.h "#pragma once")
qn_case(job_form_in_core qn_core exchange/forms
  "folder src/exchange/forms belongs to qn_ui, not qn_core \\(src/exchange/forms/TAXPB82.cpp\\)"
  TAXPB82.cpp "#include \"exchange/TAXPB82Job.h\"")
qn_case(unknown_library qn_gui shell "LIBRARY must be qn_core or qn_ui, not qn_gui"
  MainForm.cpp "// shell")

# A qn_core file that includes a header of a Qt module only qn_ui links.
qn_case(core_includes_widget qn_core data
  "src/data/Dm.cpp in qn_core folder src/data includes <QMessageBox> of Qt Widgets, which only qn_ui links"
  Dm.cpp "#include \"data/Dm.h\"\n#include <QMessageBox>"
  Dm.h "#pragma once\n#include <QString>")
qn_case(core_header_includes_gui qn_core platform/barcode
  "src/platform/barcode/Bitmap.h in qn_core folder src/platform/barcode includes <QImage> of Qt Gui"
  Bitmap.h "#pragma once\n  #  include <QImage>")
qn_case(core_includes_module_path qn_core jobs
  "src/jobs/Job.cpp in qn_core folder src/jobs includes <QtWidgets/QApplication> of Qt Widgets"
  Job.cpp "#include <QtWidgets/QApplication>")
qn_case(core_includes_print qn_core upload
  "includes <QPrinter> of Qt PrintSupport"
  Print.cpp "#include <QPrinter>")

# A qn_core file that includes a header of a qn_ui folder.
qn_case(core_includes_dialogs qn_core data
  "src/data/Login.cpp in qn_core folder src/data includes \"dialogs/LoginForm.h\" of qn_ui folder src/dialogs"
  Login.cpp "#include \"data/Login.h\"\n#include \"dialogs/LoginForm.h\""
  Login.h "#pragma once")
qn_case(core_includes_job_form qn_core counters
  "includes \"upload/forms/TAXPB97.h\" of qn_ui folder src/upload/forms"
  Counter.h "#pragma once\n#include \"upload/forms/TAXPB97.h\"")

# Floors: a folder includes lower floors and its own group, never a sibling or a higher floor.
qn_case(floors_clean qn_core posting/inventory accepted
  Stock.cpp "#include \"posting/framework/Txn.h\"\n#include \"data/dmBase.h\"\n#include \"platform/Errors.h\"")
qn_case(floors_one_group qn_core platform/db accepted
  Session.cpp "#include \"platform/db/tsql/Parser.h\"\n#include \"platform/Errors.h\"")
qn_case(floors_job_forms qn_ui upload/forms accepted
  TAXPB96.cpp "#include \"mig/forms/MigBatch.h\"\n#include \"upload/TAXPB96Job.h\"\n#include \"forms/frmBatch.h\"")
qn_case(floors_sibling qn_core exchange
  "src/exchange/TAXPB91Job.h in src/exchange includes \"upload/AllowanceJob.h\" of src/upload, a sibling on the same floor"
  TAXPB91Job.h "#pragma once\n#include \"mig/MigBatchJob.h\"\n#include \"upload/AllowanceJob.h\"")
qn_case(floors_sibling_forms qn_ui pos/forms
  "includes \"tax/forms/TAXPI03.h\" of src/tax/forms, a sibling on the same floor"
  POSZI01.cpp "#include \"tax/forms/TAXPI03.h\"")
qn_case(floors_upward qn_core data
  "src/data/Dm.cpp in src/data includes \"jobs/BatchJob.h\" of src/jobs, a higher floor"
  Dm.cpp "#include \"core/Global.h\"\n#include \"jobs/BatchJob.h\"")
qn_case(floors_upward_ui qn_ui pos/forms
  "includes \"shell/ChoiceDialog.h\" of src/shell, a higher floor"
  POSZI01Bills.cpp "#include \"controls/DBGrid.h\"\n#include \"shell/ChoiceDialog.h\"")
qn_case(floors_unknown qn_core gadgets "folder src/gadgets is on no floor of cmake/QnLayers.cmake"
  Gadget.cpp "#include \"core/Global.h\"")

if(failures)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
