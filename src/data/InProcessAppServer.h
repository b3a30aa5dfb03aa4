// The application server served inside the program, on the data module's own
// connections: selected by the host name plat::inProcessAppServerName() in the
// site parameter "_AppServer".
//
// It publishes "DU_ZidivodO.Class1" and "ZT_InstructS.Class1" (plus the classes
// registered with plat::registerAppServerClass). A database named by DoConnect
// or a service call is served when it is empty or the company database (the
// company connection) or the system database (the system connection); any other
// raises. Services:
//   "SimpleSQL"        [statement, return columns, database]: the rows, each an
//                      array of the return columns (all columns when none are
//                      named; dates "YYYYMMDD", floats as numbers, the rest as
//                      text); Empty when there is no row; a failing statement raises.
//   "TransactionSQL"   [statements, database]: the data module's TransactionSQL on
//                      the company connection; "Y", else its "XXX " message.
//   "DoMyValidate"     [kind, item, return columns, values]: the stored query of
//                      OpenWin run with the values as parameters; [N, v1..vN] of
//                      the first row (texts), [-1] without a row, [-2] without the
//                      stored query, [-3] when a statement fails, [-4] when the
//                      result lacks a return column.
//   "InitMasterDetail" [table, key columns, ...]: True when the table has the key
//                      columns; raises otherwise.
//   "getPathPrefix"    the folder "DocLib\" below the installation folder.
// Providers ("pvdF2WinData", "pvdMaster", "pvdCounter", "pvdDetail", "dspA") run
// on the connection of the database the object connected to.
#pragma once
#include "platform/AppServer.h"

#include <memory>

class TdmBase;

// The application server's two published classes.
inline const QString AppServerServiceClass = QStringLiteral("DU_ZidivodO.Class1");
inline const QString AppServerInstructClass = QStringLiteral("ZT_InstructS.Class1");

std::shared_ptr<plat::AppServerHost> CreateInProcessAppServer(TdmBase &dm);
