// The e-invoice window's menus, between the File and Window menus. Each line is
// one item, two blanks deeper per level; "@name caption" starts a top-level
// menu; "-" is a separator; a line followed by deeper lines is a submenu.
// Marks at the end: {d} disabled, {h} hidden, {sp} a trailing blank in the
// caption, {hint=...} the hint. Items with a code in parentheses open it.
#include "shell/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A raw literal, so parentheses need no escape, but a closing parenthesis directly followed by a
// double quote would end it. The text starts right after the opening parenthesis: leading blanks
// are counted, so the first line must stand at the margin like the other top menus.
const char16_t kMenus[] = uR"(@mnuEINV 營業稅
  基本資料
    稅籍資料建立(CMSPI14)
    每月發票建立作業(TAXPI02)
    報表格式設定作業(DRVPI18)
    客戶基本資料建立(COPPI01)
  電子發票配號
    發票配號匯入(TAXPB122)
    電子發票分支機構配號建立(TAXPI81)
    電子發票配號查詢(TAXPQ85)
  電子發票-B2C
    F0401 銷貨單存證開立[B2C]上傳(TAXPB140)
    C0401 B2C存證開立發票訊息(TAXPB97) {d}
    F0501銷貨單平台存證作廢發票上傳(TAXPB144)
    C0501 B2C存證作廢發票(TAXPB98) {d}
    F0701 B2C銷貨平台存證註銷發票(TAXPB142)
    C0701 B2C存證註銷發票(TAXPB99) {d}
    銷退單產生折讓單(TAXPB115)
    G0401 存證開立折讓證明單上傳(TAXPB146)
    D0401 B2C存證開立/傳送折讓證明單通知(TAXPB100) {d}
    折讓單作廢(TAXPI101)
    G0501 作廢折讓證明單上傳(TAXPB147)
    D0501 B2C存證作廢折讓證明單通知(TAXPB101) {d}
  電子發票-B2B存證
    A0401 B2B存證開立發票(TAXPB88)
    A0501 B2B存證作廢發票(TAXPB89)
    銷退單產生折讓單(TAXPB115)
    B0401 B2B存證開立/傳送折讓證明單通知(TAXPB95)
    折讓單作廢(TAXPI101)
    B0501 B2B存證作廢折讓證明單上傳(TAXPB96)
    A0601 B2B存證退回發票[買方->賣方](TAXPB90)[廢除功能] {d}
  銷貨/應收
    銷貨發票查詢(TAXPQ83)
    應收發票查詢(TAXPQ84)
    銷項發票明細表(TAXPR02)
    每日發票統計/作廢明細(TAXPR81)
    電子發票明細報表[含單身](TAXPR85)
  電子發票-次期10日前
    營業稅結算資料產生(TAXPB123)
    -
    TURNKEY資料查詢(TAXPQ80) {hint=查狀態碼未回寫發票}
    每日發票統計/作廢明細(TAXPR81)
    跳號暫存檔與空白號碼起迄產生作業(TAXPB110)
    [停用]空白跳號轉開立與作廢發票 並且上傳(TAXPB104) {d}
    空白跳號資料維護(TAXPI89)
    每月電子發票檢視表(TAXPR80)
    營業稅結算資料產生(TAXPB123)
    電子發票分支機構配號建立(TAXPI81)
    電子發票月統計表(TAXPR87)
    銷項發票明細表(TAXPR02)
    E0401 分支機構配號檔匯出(TAXPB102)
    E0402 空白未使用字軌檔匯出(TAXPB103)
    F0701 收銀平台存證註銷發票(TAXPB143)
  門市/收銀(B2C)
    每月門市電子發票建立作業(POSPI21)
    門市資料建立(POSPI24)
    門市發票號碼自動分配(TAXPB112)
    每日電子發票統計/作廢明細(TAXPR81)
    收銀發票查詢(TAXPQ82)
    F0401 收銀單存證開立[B2C]上傳(TAXPB141)
    收銀單C0401平台存證開立發票訊息B2C上傳資料產生作業(TAXPB80) {d}
    F0501收銀單平台存證作廢發票上傳(TAXPB145)
    收銀單C0501平台存證作廢發票訊息B2C上傳資料產生作業(TAXPB106) {d}
    F0701 B2C收銀平台存證註銷發票(TAXPB143)
    收銀單C0701 平台存證B2C註銷發票訊息(TAXPB107) {d}
    POS 換貨金額較低產生折讓單(TAXPB111)
    收銀單銷項發票產生(TAXPB114)
    收銀單銷退/折讓列印(POSPR08)
    收銀單歷史查詢(POSPI32)
  TURNKEY
    TURNKEY狀態碼回寫(TAXPB81)
    TURNKEY資料查詢(TAXPQ80)
    TURNKEY LOG查詢(TAXPQ81)
    TURNKEY上傳發票結果維護(TAXPI92)
    TURNKEY傳送/接收資料維護(TAXPI83)
  電子發票彙總[停用] {d}
    [停用]電子發票彙總重計(TAXPB116)
    [停用]電子發票彙總查詢(TAXPQ87)
  兌獎
    消費發票彙整通知(TAXPB108)
    每期開獎資料輸入(TAXPI84)
  其它
    發票自動產生作業(TAXPB105)
    幣別對照維護作業(TAXPI82)
    發票字軌設定作業(TAXKI01)
  進銷項憑證維護作業_電子發票(TAXPI80)
  2024-電子發票存證
    F0401 銷貨單存證開立上傳(TAXPB140)
    F0401 收銀單存證開立上傳(TAXPB141)
    F0501銷貨單平台存證作廢發票上傳(TAXPB144)
    F0701 B2C銷貨平台存證註銷發票(TAXPB142)
    銷退單產生折讓單(TAXPB115)
    G0401 存證開立折讓證明單上傳(TAXPB146)
    G0501 作廢折讓證明單上傳(TAXPB147)
    營業稅結算資料產生MIG4.1(TAXPB148)
@mnuB2B B2B交換 {d}
  TURNKEY接收待確認作業(TAXPI95)
  發票開立(賣方發起)
    A0101 B2B交換開立[賣方]傳送(TAXPB82)
    A0101 B2B交換開立[買方]接收(TAXPB119)
    A0101 B2B交換開立[買方]接收後確認/退回作業(TAXPI94) {sp}
    A0102 B2B交換開立確認[買方]傳送(TAXPB120)
    A0102 B2B交換開立確認[賣方]接收(TAXPB83)
  發票退回(買方發起)
    B2B交換開立[買方]確認/退回作業(TAXPI94) {sp}
    A0301 B2B交換退回[買方]傳送作業(TAXPB124)
    A0301 B2B交換退回[賣方]接收作業(TAXPB86)
    A0301 B2B交換退回[賣方]接收後確認作業(TAXPI96)
    A0302 B2B交換退回發票確認[賣方]傳送作業(TAXPB87)
    A0302 B2B交換退回發票確認[買方]接收作業(TAXPB125)
  發票作廢(賣方發起)
    銷貨單電子發票作廢作業(TAXPI90)
    A0201 B2B交換作廢發票[賣方]傳送(TAXPB84)
    A0201 B2B交換作廢發票[買方]接收(TAXPB126)
    A0201 B2B交換作廢[買方]接收後確認作業(TAXPI97)
    A0202 B2B交換作廢發票確認[買方]傳送(TAXPB109)
    A0202 B2B交換作廢發票確認[賣方]接收(TAXPB85)
  折讓單通知(買方發起)
    進銷項憑證維護作業_電子發票(TAXPI80)->格式代號23
    B0101 B2B交換開立折讓證明單通知[買方]傳送(TAXPB132)
    B0101 B2B交換開立折讓證明單通知[賣方]接收(TAXPB128)
    B0101 B2B交換開立折讓證明單通知[賣方]接收後確認作業(TAXPI99)
    B0102 B2B交換折讓證明單通知確認[賣方]傳送(TAXPB133)
    B0102 B2B交換折讓證明單通知確認[買方]接收(TAXPB92)
  折讓單通知(賣方發起)
    進銷項憑證維護作業_電子發票(TAXPI80)->格式代號33
    B0101 B2B交換開立折讓證明單通知[賣方]傳送(TAXPB91)
    B0101 B2B交換開立折讓證明單通知[買方]接收(TAXPB127)
    B0101 B2B交換開立折讓證明單通知[買方]接收後確認作業(TAXPI98)
    B0102 B2B交換折讓證明單通知確認[買方]傳送(TAXPB131)
    B0102 B2B交換折讓證明單通知確認[賣方]接收(TAXPB134)
  作廢折讓單證明(買方發起)
    進銷項憑證維護作業_電子發票(TAXPI80)->格式代號23
    B0201 B2B交換作廢折讓證明單[買方]傳送(TAXPB93)
    B0201 B2B交換作廢折讓證明單[賣方]接收(TAXPB129)
    B0201 B2B交換作廢折讓證明單[賣方]接收後確認作業(TAXPI100)
    B0202 B2B交換作廢折讓證明單確認[賣方]傳送(TAXPB94)
    B0202 B2B交換作廢折讓證明單確認[買方]接收(TAXPB130)
  TURNKEY接收資料維護(TAXPI93)
  進銷項憑證維護作業_電子發票(TAXPI80)
@mnuTAX24234 營業稅申報
  --進項--
  進項憑證產生申報檔作業(TAXPB01)
  電子發票進項會計憑證匯入(TAXPB121)
  申報檔進項發票明細表(TAXPR01)
  --銷項--
  銷項憑證產生作業(TAXPB02) {d}
  銷項零稅率憑證媒體產生作業(TAXPB07) {d}
  收銀單銷項發票產生(TAXPB114)
  電子發票銷項憑證產生作業(TAXPB117)
  銷退單產生折讓單(TAXPB115)
  銷項發票明細表(TAXPR02)
  -
  媒體申報檔匯入中間檔(TAXPB113)
  媒體申報查詢(TAXPQ86)
  營業稅結算資料產生(TAXPB123)
  -
  進銷項憑證維護作業_電子發票(TAXPI80)
  進銷項憑證維護作業(TAXPI03) {d}
  營業稅申報資料建立作業(TAXPI04)
  進銷項憑證媒體產生作業(TAXPB03)
  申報書媒體產生作業(TAXPB06) {d}
  營業稅申報401表(TAXPR05)
  電子發票申報書媒體產生作業(TAXPB118)
  零稅率銷售額清單<套>(TAXPR06)
@mnuPKG007 單據
  銷貨單電子發票作業(TAXPI85)
  結帳單電子發票作業(TAXPI86)
  銷貨單電子發票維護作業(TAXPI88)
  銷貨單電子發票作廢作業(TAXPI90)
  銷貨單電子發票建立作業(COPPI80)[隱藏] {h}
  收銀資料-管理員模式(POSPI30)
@mnuPKG008 發票/折讓列印
  暫存檔發票列印(TAXPR82)
  暫存檔A4電子發票列印(TAXPR84)
  銷貨電子發票列印(COPPR82)
  舊銷貨電子發票列印(COPPR83)
  結帳單電子發票列印(ACRPR80)
  收銀電子發票列印(POSPR01)
  銷貨退回或折讓證明單(TAXPR83)
  收銀單銷退/折讓列印(POSPR08)
@mnuReportMain 報表 {h}
)";

// One parsed line of the menu text, with its marks taken off the caption. On level 0 the caption
// still holds the "@name" part, which buildEInvoiceMenus splits off.
struct Line {
    int level = 0;
    QString caption;
    bool disabled = false, hidden = false;
    QString hint;
};

// Cuts the marks from the end inwards, each test looking only at what the one before left. Several
// marks on a line must therefore stand in the order {sp} {h} {d} {hint=...}; with {d} before {h},
// the {d} would stay in the caption.
Line parseLine(const QString &text)
{
    Line line;
    int blanks = 0;
    while (blanks < text.size() && text.at(blanks) == u' ')
        ++blanks;
    // Four blanks give level 2, and an odd blank is rounded down: three give level 1.
    line.level = blanks / 2;
    QString caption = text.mid(blanks);
    const qsizetype hint = caption.indexOf(u" {hint="_s);
    if (hint >= 0) {
        // The 7 is the length of the opening mark with its blank, the 8 also counts the closing
        // brace. For the TAXPQ80 line with a hint, the mark starts at 20 of 37 characters, so
        // mid(27, 9) takes the nine characters of the hint.
        line.hint = caption.mid(hint + 7, caption.size() - hint - 8);
        caption.truncate(hint);
    }
    if (caption.endsWith(u" {d}"_s)) {
        line.disabled = true;
        caption.chop(4);
    }
    if (caption.endsWith(u" {h}"_s)) {
        line.hidden = true;
        caption.chop(4);
    }
    if (caption.endsWith(u" {sp}"_s))
        caption.chop(4); // the blank before the mark stays
    line.caption = caption;
    return line;
}

} // namespace

// Parses the whole text first, because whether a line is a submenu shows only in the level of the
// line after it. The second pass then builds the menus from top to bottom.
void TfrmEINVMain::buildEInvoiceMenus()
{
    QList<Line> lines;
    // The line break before the literal's end leaves an empty last part, which is skipped here.
    for (const QString &text : QString::fromUtf16(kMenus).split(u'\n'))
        if (!text.trimmed().isEmpty())
            lines.append(parseLine(text));
    // The chain of open menus: entry 0 is the top menu, entry 1 the submenu within it. A line of
    // level n goes into entry n - 1.
    QList<QMenu *> parents;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        const bool hasChildren = i + 1 < lines.size() && lines.at(i + 1).level > line.level;
        QAction *item = nullptr;
        if (line.level == 0) {
            const qsizetype blank = line.caption.indexOf(u' ');
            // For "@mnuEINV 營業稅" the blank is at 8, so the name is the 7 characters from 1 and the
            // caption starts at 9.
            QMenu *menu = addTopMenu(line.caption.mid(1, blank - 1), line.caption.mid(blank + 1), Window1);
            parents = { menu };
            item = menu->menuAction();
        } else {
            // Closes the submenus deeper than this line's parent. A line may be at most one level
            // deeper than the line above it; a jump of two would grow the list with null menus.
            parents.resize(line.level);
            QMenu *parent = parents.last();
            if (line.caption == u"-") {
                parent->addSeparator();
                // A separator leaves item null, so it must not reach the settings after the
                // branches.
                continue;
            }
            // Tested before the parenthesis, since captions such as "發票開立(賣方發起)" hold one and are
            // still submenus.
            if (hasChildren) {
                QMenu *menu = addSubmenu(parent, QString(), line.caption);
                parents.append(menu);
                item = menu->menuAction();
            } else if (line.caption.contains(u'(')) {
                item = addProgramItem(parent, QString(), line.caption);
            } else {
                // Lines such as "--進項--" come here: headings within a menu, with no action behind
                // them.
                item = addItem(parent, QString(), line.caption, nullptr);
            }
        }
        // For a submenu or top menu this is its menu action, so {d} on the B2B交換 line shuts the
        // whole menu without touching the items in it.
        item->setEnabled(!line.disabled);
        item->setVisible(!line.hidden);
        if (!line.hint.isEmpty())
            item->setStatusTip(line.hint);
    }
}
