/*
 * Decides what a key or a typed text means to the cashier, with no widget and no stored state:
 * each result depends on the arguments alone. virtualKeyFromQt and shiftFromQt turn a Qt event
 * into the virtual-key code and shift bits that decideKeyDown and posKeyCode work with.
 * decideKeyDown names an action and leaves carrying it out to the caller.
 */
#include "pos/PosKeys.h"

#include <Qt>

using namespace Qt::StringLiterals;

namespace pos {

// "%ab 12*" has its first blank at position 4, so the word is "AB " with that blank kept, and the
// argument is "12" once the closing star is cut. A comparison of the word has to allow for the
// blank.
PosCommand parsePosCommand(const QString &xText)
{
    PosCommand result;
    if (!xText.startsWith(u'%'))
        return result;
    result.isCommand = true;
    const int n = int(xText.size());
    // 1-based position of the first blank among positions 1 to n-1; n when none
    int p = n;
    // The last character is not tested, and a blank beyond position 255 is not found.
    for (int i = 1; i <= n - 1 && i <= 255; ++i)
        if (xText.at(i - 1) == u' ') {
            p = i;
            break;
        }
    result.word = xText.mid(1, p - 1).toUpper();
    int start = p - 1;
    while (start < n && xText.at(start) == u' ')
        ++start;
    result.argument = start < n ? xText.mid(start) : QString();
    if (result.argument.endsWith(u'*'))
        result.argument.chop(1);
    return result;
}

// Only the first character counts; an empty input is read as a blank and changes nothing.
InputChange classifyInputChange(const QString &xInput)
{
    const QChar first = xInput.isEmpty() ? u' ' : xInput.at(0);
    if (first == u'%')
        return InputChange::Nothing;
    if (u"'*+,/;=\\`"_s.contains(first) || (first >= u'A' && first <= u'Z')
        || (first >= u'a' && first <= u'z'))
        return InputChange::Clear;
    if (first >= u'0' && first <= u'9')
        return InputChange::Show;
    return InputChange::Nothing;
}

namespace {

// Editing keys, digits, letters, keypad digits and some punctuation. Codes such as 186, 187, 191
// and 222 are missing because plainKey gives them an action before it asks here.
bool typedKey(int k)
{
    return k == 8 || k == 32 || k == 37 || k == 39 || (k >= 48 && k <= 57) || (k >= 65 && k <= 90) || k == 91
        || k == 93 || (k >= 96 && k <= 105) || k == 109 || k == 110 || (k >= 188 && k <= 190)
        || (k >= 219 && k <= 221);
}

KeyDecision plainKey(int k, bool xCommand)
{
    using A = KeyAct;
    // Enter and Escape are tested before xCommand, so a "%" command can still be sent or
    // cancelled.
    if (k == 13 || k == 108)
        return { A::Code, 1 };
    if (k == 27)
        return { A::KeyCancel };
    // Inside a command the remaining keys are text: 187 types its character here, but means Code 4
    // on a plain line.
    if (xCommand)
        return { A::Type };
    switch (k) {
    case 33:
        return { A::BillSkip, -1 };
    case 34:
        return { A::BillSkip, 1 };
    case 35:
        return { A::BillSeek };
    case 36:
        return { A::Code, 3 };
    case 38:
        return { A::ItemSkip, -1 };
    case 40:
        return { A::ItemSkip, 1 };
    case 45:
        return { A::Code, 2 };
    case 46:
        return { A::Code, 40 };
    case 106:
    case 222:
        return { A::ItemQty };
    case 107:
    case 187:
        return { A::Code, 4 };
    case 123:
        return { A::Exit };
    case 186:
        return { A::BillDisCountRate };
    case 191:
        return { A::BillDiscount };
    default:
        break;
    }
    // F1 to F11 go to the key table; F12 (123) has already left through Exit.
    if (k >= 112 && k <= 122)
        return { A::SendPosKey };
    if (typedKey(k))
        return { A::Type };
    return { A::SendPosKey };
}

} // namespace

KeyDecision decideKeyDown(int xKey, int xShift, bool xLocked, bool xCommand)
{
    // A locked line answers to Ctrl+F9 (120) alone; every other key is ignored.
    if (xLocked)
        return xShift == ssCtrl && xKey == 120 ? KeyDecision { KeyAct::Unlock } : KeyDecision {};
    // The cases compare the whole value, so two modifiers together, such as Ctrl+Shift (5), reach
    // the default and are ignored. xCommand matters only without a modifier.
    switch (xShift) {
    case 0:
        return plainKey(xKey, xCommand);
    case ssCtrl:
        // Ctrl itself, Ctrl+Insert, Ctrl+Delete and Ctrl+2 to Ctrl+6 must not reach the key table.
        if (xKey == 17 || xKey == 45 || xKey == 46 || (xKey >= 50 && xKey <= 54))
            return {};
        return { KeyAct::SendPosKey };
    case ssShift:
        return xKey == 112 ? KeyDecision { KeyAct::Help } : KeyDecision { KeyAct::Type };
    case ssAlt:
        if (xKey == 18 || xKey == 112)
            return {};
        return { KeyAct::SendPosKey };
    default:
        return {};
    }
}

// F1 (112) gives 412 with Shift, 562 with Ctrl and 712 with Alt. Combined modifiers give the bare
// key.
int posKeyCode(int xKey, int xShift)
{
    switch (xShift) {
    case ssAlt:
        return xKey + 600;
    case ssCtrl:
        return xKey + 450;
    case ssShift:
        return xKey + 300;
    default:
        return xKey;
    }
}

int userKeyCode(int xStatus, int xNumber)
{
    // Each group spans 20 codes: mode 15 and key 3 give 150 + 40 + 3 = 193.
    const int offset = xStatus >= 13 && xStatus <= 17 ? (xStatus - 13) * 20 : 0;
    return 150 + offset + xNumber;
}

int virtualKeyFromQt(int xQtKey, bool xKeypad)
{
    // The keypad comes first because Qt reports the same key value for both blocks: a 5 is 101
    // here but 53 on the main keyboard, and a star is 106 instead of 56.
    if (xKeypad) {
        if (xQtKey >= Qt::Key_0 && xQtKey <= Qt::Key_9)
            return 96 + (xQtKey - Qt::Key_0);
        switch (xQtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        case Qt::Key_Slash:
            return 111;
        // Keypad Enter becomes 13, so this translation never yields the 108 that plainKey also
        // accepts.
        case Qt::Key_Enter:
        case Qt::Key_Return:
            return 13;
        default:
            break; // the keypad's navigation keys as the plain ones
        }
    }
    if (xQtKey >= Qt::Key_0 && xQtKey <= Qt::Key_9)
        return 48 + (xQtKey - Qt::Key_0);
    if (xQtKey >= Qt::Key_A && xQtKey <= Qt::Key_Z)
        return 65 + (xQtKey - Qt::Key_A);
    if (xQtKey >= Qt::Key_F1 && xQtKey <= Qt::Key_F24)
        return 112 + (xQtKey - Qt::Key_F1);
    switch (xQtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
        return 91;
    case Qt::Key_Menu:
        return 93;
    // the shifted digits of the main keyboard are their digit keys
    case Qt::Key_ParenRight:
        return 48;
    case Qt::Key_Exclam:
        return 49;
    case Qt::Key_At:
        return 50;
    case Qt::Key_NumberSign:
        return 51;
    case Qt::Key_Dollar:
        return 52;
    case Qt::Key_Percent:
        return 53;
    case Qt::Key_AsciiCircum:
        return 54;
    case Qt::Key_Ampersand:
        return 55;
    case Qt::Key_Asterisk:
        return 56;
    case Qt::Key_ParenLeft:
        return 57;
    // From here on both characters of a US-layout key share one code, so whether Shift was down
    // has to come from the modifiers.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        return 0;
    }
}

// Other Qt modifiers, such as the keypad flag, are dropped; otherwise a keypad key would miss the
// unmodified case in decideKeyDown.
int shiftFromQt(int xModifiers)
{
    int result = 0;
    if (xModifiers & Qt::ShiftModifier)
        result |= ssShift;
    if (xModifiers & Qt::AltModifier)
        result |= ssAlt;
    if (xModifiers & Qt::ControlModifier)
        result |= ssCtrl;
    return result;
}

QString ledText(const QString &xText)
{
    // The 13 blanks guarantee enough characters to cut from: "123" gets five blanks in front,
    // "1234567890" becomes "34567890".
    const QString padded = QString(13, u' ') + xText;
    return padded.right(8);
}

} // namespace pos
