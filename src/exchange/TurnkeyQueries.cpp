/*
 * Supplies the choice texts and the SQL conditions for the queries on staged documents and on the
 * Turnkey logs. A kind number from 0 to 30 ties the parts together: it is printed in the choice
 * texts, mapped to a message type and tested by the condition builders. DataWhere and LogWhere
 * append their conditions to the caller's text through the Conditions helper, which stops at the
 * first refused input and names its control. PlaceWhere then puts the finished text into a select.
 */
#include "exchange/TurnkeyQueries.h"

#include "core/TextUtils.h"

using namespace Qt::StringLiterals;

namespace TurnkeyQueries {

namespace {

// The message types of entries 1..23 and 26..30; the others have none.
QString kindType(int kind)
{
    // The position gives the kind, so the order must not change: kind 12 is entry 11, "B0201".
    // Both lists are built once and kept.
    static const QStringList types { u"A0101"_s, u"A0102"_s, u"A0201"_s, u"A0202"_s, u"A0301"_s, u"A0302"_s,
        u"A0401"_s, u"A0501"_s, u"A0601"_s, u"B0101"_s, u"B0102"_s, u"B0201"_s, u"B0202"_s, u"B0401"_s,
        u"B0501"_s, u"C0401"_s, u"C0501"_s, u"C0701"_s, u"D0401"_s, u"D0501"_s, u"E0401"_s, u"E0402"_s,
        u"E0501"_s };
    // A list of its own because kinds 24 and 25 have no message type; kind 26 is entry 0, "F0401".
    static const QStringList late { u"F0401"_s, u"F0501"_s, u"F0701"_s, u"G0401"_s, u"G0501"_s };
    if (kind >= 1 && kind <= 23)
        return types[kind - 1];
    if (kind >= 26 && kind <= 30)
        return late[kind - 26];
    return QString();
}

// The text of a choice before its ":".
QString choiceValue(const QString &choice)
{
    // "Agree:同意接收" gives "Agree". A choice that starts with the colon gives an empty text, and one
    // without a colon comes back whole, since left() returns the full string for the -1 that
    // indexOf then delivers.
    return choice.left(choice.indexOf(u':'));
}

// Collects the conditions, stopping at the first refusal.
class Conditions {
public:
    // Keeps references to the caller's texts, so both must outlive the object. Conditions accepted
    // before a refusal stay in the where text; the caller has to go by ok() and not by the text.
    Conditions(QString &where, TurnkeyRefusal &refusal) : m_where(where), m_refusal(refusal) { }
    bool ok() const { return m_ok; }
    void range(const QString &control, const QString &caption, const QString &field, TValueType type,
        const TurnkeyRange &values, bool required = false)
    {
        // RangeWhere hands back the bounds it used, which nobody needs here.
        QString from, to;
        // Testing m_ok first keeps a later condition from being checked after a refusal, so the
        // refusal describes the first faulty control in the order of the calls.
        if (m_ok
            && !RangeWhere(m_where, field, u" AND "_s, type, values.from, values.to, required, caption, from,
                to, m_refusal))
            refuse(control);
    }
    void list(const QString &control, const QString &caption, const QString &field, const QStringList &values)
    {
        if (m_ok && !ListWhere(m_where, field, values, false, caption, m_refusal))
            refuse(control);
    }
    void edit(const QString &control, const QString &caption, const QString &field, const QString &text)
    {
        // Receives the value EditWhere hands back; only the condition text is used.
        QString stored;
        if (m_ok && !EditWhere(m_where, field, u"="_s, vt_String, text, false, caption, stored, m_refusal))
            refuse(control);
    }
    void text(const QString &text)
    {
        // Appended unchanged, without any check. The callers' texts begin with AND, so a condition
        // must already stand before them in the finished select.
        if (m_ok)
            m_where += text;
    }

private:
    void refuse(const QString &control)
    {
        // The builder that failed was given m_refusal itself; what is added here is the name of
        // the control, which it does not know.
        m_refusal.control = control;
        m_ok = false;
    }
    QString &m_where;
    TurnkeyRefusal &m_refusal;
    bool m_ok = true;
};

const QString kInvoiceNumber = u"發票號碼"_s;
const QString kSellers = u"賣方/送方統編"_s;
const QString kBuyers = u"買方/收方統編"_s;
const QString kStatus = u"TURNKEY狀態"_s;

} // namespace

// Thirty-one texts for the kinds 0 to 30. The number in brackets equals the position, and kindType
// and the special cases 24 and 25 in DataWhere use the same numbering, so an entry can only be
// added together with them.
QStringList DataKindTexts()
{
    return { u"(0).全部"_s, u"(1).A0101 開立發票訊息                           TAXPB82"_s,
        u"(2).A0102 發票接收確認訊息                       TAXPB83"_s,
        u"(3).A0201 作廢發票訊息                           TAXPB84"_s,
        u"(4).A0202 作廢發票接收確認訊息                   TAXPB85"_s,
        u"(5).A0301 退回(拒收)發票訊息                     TAXPB86"_s,
        u"(6).A0302 退回發票接收確認訊息                   TAXPB87 "_s,
        u"(7).A0401 平台存證開立發票訊息                   TAXPB88 "_s,
        u"(8).A0501 平台存證作廢發票訊息                   TAXPB89"_s,
        u"(9).A0601 平台存證退回發票訊息                   TAXPB90"_s,
        u"(10).B0101 開立/傳送折讓證明單通知訊息    TAXPB91"_s,
        u"(11).B0102 開立/傳送折讓證明單通知接收確認    TAXPB92"_s,
        u"(12).B0201 作廢折讓證明單訊息                    TAXPB93"_s,
        u"(13).B0202 作廢折讓證明單接收確認訊息            TAXPB94"_s,
        u"(14).B0401 存證開立/傳送折讓證明單通知B2B TAXPB95"_s,
        u"(15).B0501 平台存證作廢折讓證明單訊息           TAXPB96"_s,
        u"(16).C0401 存證開立發票訊息 TAXPB97 收銀:TAXPB80"_s,
        u"(17).C0501 存證作廢發票 TAXPB98 TAXPB106 TAXPB104"_s,
        u"(18).C0701 存證註銷發票訊息 TAXPB99收銀:TAXPB107"_s,
        u"(19).D0401 平台存證折讓證明單通知 TAXPB100 共用"_s, u"(20).D0501 存證作廢折讓證明單通知 TAXPB101"_s,
        u"(21).E0401 分支機構配號檔                        TAXPB102"_s,
        u"(22).E0402 空白未使用字軌檔                      TAXPB103"_s,
        u"(23).E0501 營業人電子發票配號檔(加值中心)        保留"_s,
        u"(24).整合中心回覆上傳結果(SummaryResult)"_s, u"(25).發票張數檢核     TAXPB81"_s,
        u"(26).F0401平台存證開立發票訊息上傳 TAXPB140 收銀:TAXPB141"_s,
        u"(27).F0501 存證作廢發票 TAXPB144 TAXPB145"_s,
        u"(28).F0701 存證註銷發票訊息 TAXPB142 收銀:TAXPB143"_s,
        u"(29).G0401 平台存證折讓證明單通知 TAXPB146 共用"_s,
        u"(30).G0501 存證作廢折讓證明單通知 TAXPB147"_s };
}

// Same numbering as DataKindTexts. Kinds 24 and 25 are reserved here, and LogMessageType gives no
// type for them.
QStringList LogKindTexts()
{
    return { u"(0).全部"_s, u"(1).TAXPB82    A0101 開立發票訊息"_s,
        u"(2).TAXPB83    A0102 發票接收確認訊息"_s, u"(3).TAXPB84    A0201 作廢發票訊息"_s,
        u"(4).TAXPB85    A0202 作廢發票接收確認訊息"_s, u"(5).TAXPB86    A0301 退回(拒收)發票訊息"_s,
        u"(6).TAXPB87    A0302 退回發票接收確認訊息"_s, u"(7).TAXPB88    A0401 平台存證開立發票訊息"_s,
        u"(8).TAXPB89    A0501 平台存證作廢發票訊息"_s, u"(9).TAXPB90    A0601 平台存證退回發票訊息"_s,
        u"(10).TAXPB91   B0101 開立/傳送折讓證明單通知訊息"_s,
        u"(11).TAXPB92   B0102 開立/傳送折讓證明單通知接收確認"_s,
        u"(12).TAXPB93   B0201 作廢折讓證明單訊息"_s, u"(13).TAXPB94   B0202 作廢折讓證明單接收確認訊息"_s,
        u"(14).TAXPB95   B0401 平台存證開立/傳送折讓證明單通知"_s,
        u"(15).保留          B0501 平台存證作廢折讓證明單訊息"_s,
        u"(16).TAXPB97   C0401 平台存證開立發票訊息"_s, u"(17).TAXPB98   C0501 平台存證作廢發票訊息"_s,
        u"(18).TAXPB99   C0701 平台存證註銷發票訊息"_s,
        u"(19).TAXPB100 D0401 平台存證開立/傳送折讓證明單通知"_s,
        u"(20).TAXPB101 D0501 平台存證作廢折讓證明單通知訊息"_s, u"(21).TAXPB102 E0401 分支機構配號檔"_s,
        u"(22).TAXPB103 E0402 空白未使用字軌檔"_s,
        u"(23).保留          E0501 營業人電子發票配號檔(加值中心)"_s, u"(24).保留"_s, u"(25).保留"_s,
        u"(26).F0401平台存證開立發票訊息上傳 TAXPB140 收銀:TAXPB141"_s,
        u"(27).F0501 存證作廢發票 TAXPB144 TAXPB145"_s,
        u"(28).F0701 存證註銷發票訊息 TAXPB142 收銀:TAXPB143"_s,
        u"(29).G0401 平台存證折讓證明單通知 TAXPB146 共用"_s,
        u"(30).G0501 存證作廢折讓證明單通知 TAXPB147"_s };
}

QString DataItem(int kind)
{
    // Pads to two digits, so kind 7 gives "W07" and kind 12 gives "W12".
    return u"W"_s + QString::number(kind).rightJustified(2, u'0');
}

// Gives a type for kinds 1 to 23 only. Kinds 26 to 30 come back empty here, while LogMessageType
// knows them: kind 26 is empty in one and "F0401" in the other.
QString DataMessageType(int kind)
{
    return kind >= 1 && kind <= 23 ? kindType(kind) : QString();
}

QString LogMessageType(int kind)
{
    return kindType(kind);
}

QStringList DataStatusChoices()
{
    // The added choice has nothing before its colon. DataWhere compares it as a whole text, so a
    // change of wording has to be made in both places.
    return LogStatusChoices() << u":空白沒回寫"_s;
}

// The part before the colon is the value compared in SQL, the rest is for the reader. The first
// entry has no colon and means no condition; DataWhere and LogWhere recognise it by its exact
// text.
QStringList LogStatusChoices()
{
    return { u"全部"_s, u"C:確認"_s, u"P:處理中"_s, u"Agree:同意接收"_s, u"E:錯誤"_s, u"G:處理完成"_s,
        u"I:處理中斷"_s };
}

QStringList DirectionChoices()
{
    // Only the prefixes "1:" and "2:" are evaluated, so the words after them can change freely.
    return { u"全部"_s, u"1:傳送"_s, u"2:接收"_s };
}

QStringList ProcessChoices()
{
    // LogWhere tests only how the text begins, EXCHANGE or STORAGE.
    return { u"全部"_s, u"EXCHANGE.交換"_s, u"STORAGE.憑證"_s };
}

QStringList LogTypeChoices()
{
    return { u"事件記錄(EVENT)"_s, u"訊息記錄(MESSAGE)"_s };
}

// Appends the conditions for the staged documents and returns false at the first refused one, with
// its control in refusal. Empty choices add nothing.
bool DataWhere(const TurnkeyDataConditions &c, QString &where, TurnkeyRefusal &refusal)
{
    Conditions add(where, refusal);
    const QString invoiceDate = u"發票開立日期"_s;
    // Kinds 24 and 25 use other columns, WP002 and WR002, and know only the invoice date. The
    // remaining inputs are ignored for them, because their TAXWC columns do not belong to these
    // queries.
    if (c.kind == 24) {
        add.range(u"rgWC004"_s, invoiceDate, u"WP002"_s, vt_Date, c.invoiceDate);
        return add.ok();
    }
    if (c.kind == 25) {
        add.range(u"rgWC004"_s, invoiceDate, u"WR002"_s, vt_Date, c.invoiceDate);
        return add.ok();
    }
    add.range(u"rgCreateDate"_s, u"產生日期"_s, u"TAXWC.CREATE_DATE"_s, vt_Date, c.createDate);
    add.edit(u"edWC067"_s, u"批次號"_s, u"WC067"_s, c.batch);
    // The range and the list below work on the same column and are joined by AND, so a number must
    // satisfy both when both are filled.
    add.range(u"rgWC001"_s, kInvoiceNumber, u"WC001"_s, vt_String, c.number);
    add.list(u"msWC001"_s, kInvoiceNumber, u"WC001"_s, c.numbers);
    add.range(u"rgWC003"_s, u"申報年月"_s, u"WC003"_s, vt_YYMM, c.period);
    add.range(u"rgWC004"_s, invoiceDate, u"WC004"_s, vt_Date, c.invoiceDate);
    add.list(u"msWC006"_s, kSellers, u"WC006"_s, c.sellers);
    add.list(u"msWC005"_s, kBuyers, u"WC005"_s, c.buyers);
    // The list of several statuses applies only when all kinds are queried; the single status
    // further down applies to each kind that gets this far.
    if (c.kind == 0)
        add.list(u"msSTATUS"_s, kStatus, u"WC084"_s, c.statuses);
    if (c.notConfirm)
        add.text(u" AND WC084<>'C' "_s);
    // For kind 0 the blank choice is handled by name. For another kind it falls to the second
    // branch, where choiceValue finds nothing before the colon, so the comparison is again with an
    // empty text.
    if (c.kind == 0 && c.status == u":空白沒回寫")
        add.text(u" AND WC084='' "_s);
    else if (!c.status.isEmpty() && c.status != u"全部")
        add.text(u" AND WC084="_s + QuotedStr(choiceValue(c.status)));
    // "1" is the WC090 value the answer job writes for sent rows and "2" the one the receive jobs
    // write. Any other text, such as the entry for all, adds no condition.
    if (c.direction.startsWith(u"1:"))
        add.text(u" AND WC090='1' "_s);
    else if (c.direction.startsWith(u"2:"))
        add.text(u" AND WC090='2' "_s);
    return add.ok();
}

// Appends the conditions for one of the two logs, chosen by messageLog. The date range is required
// in both, so a query without it is refused.
bool LogWhere(const TurnkeyLogConditions &c, QString &where, TurnkeyRefusal &refusal)
{
    Conditions add(where, refusal);
    const QString date = u"事件/訊息日期"_s, time = u"事件/訊息時間"_s;
    // The event log is filtered by date and time alone. EVENTDTS is cut by position: in
    // 20240131093015 the first eight characters are the date and the next four, 0930, the hour and
    // minute.
    if (!c.messageLog) {
        add.range(u"rgMessageDate"_s, date, u"SUBSTRING(EVENTDTS,1,8)"_s, vt_Date, c.date, true);
        add.range(u"rgMessageTime"_s, time, u"SUBSTRING(EVENTDTS,9,4)"_s, vt_Time, c.time);
        return add.ok();
    }
    // The identifier is a joined text: characters 6 to 15 are compared as the invoice number and
    // characters 16 to 23, further down, as the invoice date.
    const QString number = u"SUBSTRING(INVOICE_IDENTIFIER,6,10)"_s;
    add.range(u"rgMessageDate"_s, date, u"SUBSTRING(MESSAGE_DTS,1,8)"_s, vt_Date, c.date, true);
    add.range(u"rgMessageTime"_s, time, u"SUBSTRING(MESSAGE_DTS,9,4)"_s, vt_Time, c.time);
    add.list(u"msWC006"_s, kSellers, u"FROM_PARTY_ID"_s, c.sellers);
    add.list(u"msWC005"_s, kBuyers, u"TO_PARTY_ID"_s, c.buyers);
    add.range(u"rgWC004"_s, u"發票日期"_s, u"SUBSTRING(INVOICE_IDENTIFIER,16,8)"_s, vt_Date, c.invoiceDate);
    add.list(u"msWC001"_s, kInvoiceNumber, number, c.numbers);
    add.range(u"rgWC001"_s, kInvoiceNumber, number, vt_String, c.number);
    add.list(u"msSTATUS"_s, kStatus, u"STATUS"_s, c.statuses);
    // Kinds 0, 24 and 25 have no type, so they leave the message type open.
    if (const QString type = LogMessageType(c.kind); !type.isEmpty())
        add.text(u" AND MESSAGE_TYPE="_s + QuotedStr(type));
    // No special case for a blank status is needed, since LogStatusChoices does not offer one.
    if (!c.status.isEmpty() && c.status != u"全部")
        add.text(u" AND STATUS="_s + QuotedStr(choiceValue(c.status)));
    if (c.process.startsWith(u"EXCHANGE"))
        add.text(u" AND PROCESS_TYPE='EXCHANGE' "_s);
    else if (c.process.startsWith(u"STORAGE"))
        add.text(u" AND PROCESS_TYPE='STORAGE' "_s);
    // The log stores the direction as a letter: "1:" (sent) becomes 'O' and "2:" (received)
    // becomes 'I'.
    if (c.direction.startsWith(u"1:"))
        add.text(u" AND IN_OUT_BOUND='O' "_s);
    else if (c.direction.startsWith(u"2:"))
        add.text(u" AND IN_OUT_BOUND='I' "_s);
    return add.ok();
}

QString PlaceWhere(const QString &select, const QString &where)
{
    QStringList lines = SplitLines(select);
    ReplaceTaggedLine(lines, u"/*WHERE*/"_s, where, true);
    return lines.join(u"\r\n"_s);
}

} // namespace TurnkeyQueries
