// The cashier's input line and keys without a screen: the "%" command grammar,
// what a typed first character does, the key-down mapping of virtual-key codes,
// the key-table codes of modifiers and user keys, and the Qt key translation.
#pragma once
#include "qn_export.h"

#include <QString>

namespace pos {

// A "%" command of the input line: the upper-cased command word (characters 2
// to the first blank, that blank included) and its argument.
struct QN_CORE_EXPORT PosCommand {
    bool isCommand = false;
    QString word;
    QString argument;
};
// xText is the trimmed input.
QN_CORE_EXPORT PosCommand parsePosCommand(const QString &xText);

// What the input line's change does after a character was typed.
enum class InputChange { Nothing, Clear, Show };
QN_CORE_EXPORT InputChange classifyInputChange(const QString &xInput);

// Shift state bits of a key.
enum ShiftBits { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// The action of a key-down on the input line.
enum class KeyAct {
    Ignore, // nothing
    Type, // the key reaches the line
    Code, // DoCode(arg)
    SendPosKey, // the key table
    BillSkip, // arg -1 / 1
    ItemSkip, // arg -1 / 1
    BillSeek,
    KeyCancel,
    ItemQty,
    Exit,
    BillDisCountRate,
    BillDiscount,
    Unlock,
    Help,
};
struct QN_CORE_EXPORT KeyDecision {
    KeyAct act = KeyAct::Ignore;
    int arg = 0;
    bool operator==(const KeyDecision &) const = default;
};
// xCommand: the input begins with "%".
QN_CORE_EXPORT KeyDecision decideKeyDown(int xKey, int xShift, bool xLocked, bool xCommand);

// The key-table code of a key: 600 above it with Alt alone, 450 with Ctrl
// alone, 300 with Shift alone, else the key itself.
QN_CORE_EXPORT int posKeyCode(int xKey, int xShift);
// The key-table code of user key n in input mode xStatus (13 to 17 select
// groups A to E; any other mode group A).
QN_CORE_EXPORT int userKeyCode(int xStatus, int xNumber);

// A Qt key event as a Windows virtual-key code (0 when it has none); xKeypad:
// the key came from the numeric keypad.
QN_CORE_EXPORT int virtualKeyFromQt(int xQtKey, bool xKeypad);
// Qt keyboard modifiers (Shift, Control, Alt as Qt's bits) as ShiftBits.
QN_CORE_EXPORT int shiftFromQt(int xModifiers);

// The 8-position text of the customer display: right-aligned, only the last 8 kept.
QN_CORE_EXPORT QString ledText(const QString &xText);

} // namespace pos
