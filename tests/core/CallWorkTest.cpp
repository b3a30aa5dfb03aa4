/*
 * Tests the record that describes a call from one program to another, the command line built from
 * it, its JSON and value-array forms, service addresses and the result log. The process tests
 * start a small shell script that writes down its arguments, so what really arrived can be
 * compared with the message reported. The conversion tests begin with filledRecord(), whose
 * members all differ from their defaults, so a member that is skipped shows up. Text members are
 * compared together by expectTexts(), while counts and flags are checked one by one, because the
 * conversions treat them differently.
 */
#include "core/CallWork.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A program of the family that writes each argument it got on a line of args.txt.
QString writeProgram(const QTemporaryDir &dir, int exitCode)
{
    const QString path = dir.filePath(u"COPI.sh"_s);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The arguments go to a temporary name that is renamed when complete, so a test waiting for
    // args.txt cannot read half of it. The script then ends with the wanted exit code.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
            "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\nexit "
        + QByteArray::number(exitCode) + "\n");
    f.close();
    // Adds the execute permission, without which the start would fail before the script ran.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// Gives "<missing>" when the program has not run, which cannot be mistaken for a call without
// arguments.
QString readArgs(const QTemporaryDir &dir)
{
    QFile f(dir.filePath(u"args.txt"_s));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"<missing>"_s;
}

TCallWork filledRecord()
{
    TCallWork c;
    c.prId = u"TAXPB97"_s;
    c.ownerPrId = u"母公司"_s;
    c.action = u"BATCH_QUERY"_s;
    c.subAction = u"PREVIEW"_s;
    c.offButtons = u"btnDelete"_s;
    // Quotes, a percent sign and a backslash here, and a newline and a tab in later members, test
    // the escaping in the JSON form.
    c.sqlWhere = u"TG001='A01' AND TG003 LIKE \"%\\\""_s;
    c.defaultValue = u"TG001=A01||TG002=0001"_s;
    c.returnValue = u"TA001=A01||TA002=0001"_s;
    c.batchMessage = u"SYSKA001=20250101,SYSKA002=0930\n2"_s;
    c.commits = 3;
    c.rollbacks = 1;
    // Negative, so that a conversion which drops the sign is noticed.
    c.errors = -2;
    c.warnings = 7;
    c.errorMessage = u"XXX 錯誤\t說明"_s;
    c.isCallOtherWork = true;
    c.result = true;
    c.async = true;
    return c;
}

// Covers the ten text members only. Callers check counts and flags themselves, since some of the
// operations leave those alone.
void expectTexts(const TCallWork &a, const TCallWork &b)
{
    EXPECT_EQ(a.prId, b.prId);
    EXPECT_EQ(a.ownerPrId, b.ownerPrId);
    EXPECT_EQ(a.action, b.action);
    EXPECT_EQ(a.subAction, b.subAction);
    EXPECT_EQ(a.offButtons, b.offButtons);
    EXPECT_EQ(a.sqlWhere, b.sqlWhere);
    EXPECT_EQ(a.defaultValue, b.defaultValue);
    EXPECT_EQ(a.returnValue, b.returnValue);
    EXPECT_EQ(a.batchMessage, b.batchMessage);
    EXPECT_EQ(a.errorMessage, b.errorMessage);
}

// Text that is not valid JSON gives an empty object, so the checks on its members then fail
// instead of crashing.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

TEST(CallWork, CommandLineOfACall)
{
    TCallWork c;
    // Empty parameters keep their commas, so the receiver can go by position:
    // COPI08,EDIT,,TG001=A01||TG002=0001, has an empty third and fifth place.
    EXPECT_EQ(c.CommandLineSwitches(false, u"COPI08"_s, u"QNDB"_s, u"DS"_s, u"PW1"_s, u"EDIT"_s, QString(),
                   u"TG001=A01||TG002=0001"_s, QString(), QString())
                  .join(u' '),
        u"/A:QNDB,DS,PW1 /W:N /R:COPI08,EDIT,,TG001=A01||TG002=0001,"_s);
    // With the first argument true the /W:N switch is left out. An owner given as the last
    // argument adds /O: in front of /R:.
    EXPECT_EQ(c.CommandLineSwitches(true, u"TAXPB97"_s, u"QNDB"_s, u"DS"_s, QString(), u"PRINT"_s,
                  u"PREVIEW"_s, QString(), u"\"TG001='A 1'\""_s, u"母公司"_s),
        (QStringList { u"/A:QNDB,DS,"_s, u"/O:母公司"_s, u"/R:TAXPB97,PRINT,PREVIEW,,\"TG001='A 1'\""_s }));

    // This owner together with a batch message adds the /B: switch, which carries both.
    c.ownerPrId = u"DISPATCHER"_s;
    c.batchMessage = u"M1"_s;
    const QString line = c.CommandLineSwitches(false, u"COPI08"_s, u"QNDB"_s, u"DS"_s, u"PW1"_s, u"EDIT"_s,
                              QString(), QString(), QString(), QString())
                             .join(u' ');
    // A dispatcher call carries no password.
    EXPECT_EQ(line, u"/A:QNDB,DS, /W:N /R:COPI08,EDIT,,, /B:DISPATCHER,M1"_s);
}

// The file is checked before anything is started. The message gives the switches first and then
// the reason, but leaves out the /B: part.
TEST(CallWork, CallOtherWorkWithAMissingProgram)
{
    TCallWork c;
    c.ownerPrId = u"DISPATCHER"_s;
    c.batchMessage = u"M1"_s;
    QString msg;
    EXPECT_FALSE(c.CallOtherWork(false, u"/no/such/QN.EXE"_s, u"COPI08"_s, u"QNDB"_s, u"DS"_s, u"PW1"_s,
        u"EDIT"_s, QString(), u"TG001=A01"_s, QString(), QString(), msg));
    EXPECT_EQ(msg, u"/A:QNDB,DS, /W:N /R:COPI08,EDIT,,TG001=A01, XXX EXE file not exist:/no/such/QN.EXE"_s);
}

TEST(CallWork, CallOtherWorkPassesEachSwitchAsOneArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = writeProgram(dir, 0);
    TCallWork c;
    c.ownerPrId = u"DISPATCHER"_s;
    c.batchMessage = u"M1"_s;
    QString msg;
    // A value that a command interpreter would read as a second command stays text.
    const QString value = u"X=1; touch \"" + dir.filePath(u"pwned"_s) + u"\" $(id)";
    // Waits for the program to end, so its arguments can be read straight afterwards.
    EXPECT_TRUE(c.CallOtherWork(true, program, u"COPI08"_s, u"QNDB"_s, u"DS"_s, u"PW1"_s, u"EDIT"_s,
        QString(), value, QString(), u"SALE01"_s, msg));
    EXPECT_EQ(msg, u"/A:QNDB,DS, /O:SALE01 /R:COPI08,EDIT,," + value + u",\r");
    // One line per argument: the whole value, with its spaces, quotes and semicolon, sits inside
    // the single /R: argument. The /B: switch does reach the program, although the message above
    // does not show it.
    EXPECT_EQ(readArgs(dir), u"/A:QNDB,DS,\n/O:SALE01\n/R:COPI08,EDIT,," + value + u",\n/B:DISPATCHER,M1\n");
    // The file would exist only if a command interpreter had run the value.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"pwned"_s)));
}

TEST(CallWork, CallOtherWorkReportsTheExitCodeOrStartsWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TCallWork c;
    QString msg;
    // Waiting is on, so the script's exit code 3 is known and makes the call fail, with the code
    // added to the message. The record has no owner here, so the password is passed on.
    EXPECT_FALSE(c.CallOtherWork(true, writeProgram(dir, 3), u"COPI08"_s, u"QNDB"_s, u"DS"_s, u"PW1"_s,
        u"EDIT"_s, QString(), QString(), QString(), QString(), msg));
    EXPECT_EQ(msg, u"/A:QNDB,DS,PW1 /R:COPI08,EDIT,,,\rCMD ERROR CODE:3"_s);

    // Removes what the first run wrote. Otherwise the wait below would end at once and read the
    // old arguments.
    QFile::remove(dir.filePath(u"args.txt"_s));
    EXPECT_TRUE(c.CallOtherWork(false, writeProgram(dir, 0), u"COPI08"_s, u"QNDB"_s, u"DS"_s, u"PW1"_s,
        u"EDIT"_s, QString(), QString(), QString(), QString(), msg));
    EXPECT_EQ(msg, u"/A:QNDB,DS,PW1 /W:N /R:COPI08,EDIT,,,"_s);
    // The call returns before the script has finished, so the test waits up to ten seconds for its
    // file.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(dir.filePath(u"args.txt"_s)) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(readArgs(dir), u"/A:QNDB,DS,PW1\n/W:N\n/R:COPI08,EDIT,,,\n"_s);

    // A file that exists but cannot be started.
    const QString text = dir.filePath(u"notes.txt"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(c.CallOtherWork(false, text, u"COPI08"_s, u"QNDB"_s, u"DS"_s, u"PW1"_s, u"EDIT"_s, QString(),
        QString(), QString(), QString(), msg));
    // Only the start is compared, because the text after the path is the reason for the failure
    // and may vary with the system.
    EXPECT_TRUE(msg.startsWith(u"無法執行:" + text + u" ")) << msg.toStdString();
}

TEST(CallWork, JsonRoundTripInDeclaredOrder)
{
    const TCallWork source = filledRecord();
    const QString json = TCallWork::callWork2jsonStr(source);
    // Starts at -1 so that the first member may stand anywhere from position 0 on.
    qsizetype last = -1;
    for (const char16_t *name : { u"prId", u"ownerPrId", u"action", u"subAction", u"offButtons", u"sqlWhere",
             u"defaultValue", u"returnValue", u"batchMessage", u"commits", u"rollbacks", u"errors",
             u"warnings", u"errorMessage", u"isCallOtherWork", u"result", u"async" }) {
        // Searches for the quoted name with its colon, so a name inside a value or a longer name
        // does not match. A missing member gives -1, which is not greater than the last position,
        // so one comparison checks both presence and order.
        const qsizetype at = json.indexOf(u"\"" + QString::fromUtf16(name) + u"\":");
        EXPECT_GT(at, last) << "callWork2jsonStr member " << QString::fromUtf16(name).toStdString();
        last = at;
    }
    const QJsonObject o = parse(json);
    EXPECT_EQ(o.value(u"commits"_s).toInt(), 3);
    EXPECT_EQ(o.value(u"errors"_s).toInt(), -2);
    EXPECT_TRUE(o.value(u"async"_s).toBool());

    TCallWork back;
    EXPECT_TRUE(back.assignFromJson(o));
    expectTexts(back, source);
    EXPECT_EQ(back.commits, 3);
    EXPECT_EQ(back.rollbacks, 1);
    EXPECT_EQ(back.errors, -2);
    EXPECT_EQ(back.warnings, 7);
    EXPECT_TRUE(back.isCallOtherWork);
    EXPECT_TRUE(back.result);
    // The flag is true in the source and is written to the JSON, but reading does not take it
    // over, so the copy keeps its default.
    EXPECT_FALSE(back.async);
}

TEST(CallWork, AssignFromJsonStopsAtTheFirstMissingMember)
{
    TCallWork c;
    c.returnValue = u"kept"_s;
    c.batchMessage = u"kept"_s;
    // The returnValue member is absent. Those read before it are already assigned, and
    // batchMessage, which comes later, is left alone although the JSON has it. A false result
    // therefore means a partly filled record.
    EXPECT_FALSE(c.assignFromJson(parse(u"{\"prId\":\"COPI08\",\"ownerPrId\":\"O\",\"action\":\"EDIT\","
                                        u"\"subAction\":\"S\",\"offButtons\":\"B\",\"sqlWhere\":\"W\","
                                        u"\"defaultValue\":\"TG001=A01\",\"batchMessage\":\"M\"}"_s)));
    EXPECT_EQ(c.prId, u"COPI08"_s);
    EXPECT_EQ(c.defaultValue, u"TG001=A01"_s);
    EXPECT_EQ(c.returnValue, u"kept"_s);
    EXPECT_EQ(c.batchMessage, u"kept"_s);

    // Without "ownerPrId" the reading goes on; counts that are not numbers give 0,
    // a flag is true only for the text "true".
    TCallWork d;
    d.ownerPrId = u"old"_s;
    EXPECT_TRUE(d.assignFromJson(
        parse(u"{\"prId\":\"P\",\"action\":\"A\",\"subAction\":\"\",\"offButtons\":\"\",\"sqlWhere\":\"\","
              u"\"defaultValue\":\"\",\"returnValue\":\"R\",\"batchMessage\":\"\",\"commits\":\"12\","
              u"\"rollbacks\":\"x\",\"errors\":1.5,\"warnings\":4,\"errorMessage\":\"E\",\"isCallOtherWork\":"
              u"\"true\","
              u"\"result\":\"True\"}"_s)));
    // The missing owner is reset to empty; the old value does not survive.
    EXPECT_EQ(d.ownerPrId, QString());
    EXPECT_EQ(d.returnValue, u"R"_s);
    EXPECT_EQ(d.commits, 12);
    EXPECT_EQ(d.rollbacks, 0);
    // 1.5 is a number but not a whole one, and it gives 0, not 1.
    EXPECT_EQ(d.errors, 0);
    EXPECT_EQ(d.warnings, 4);
    EXPECT_TRUE(d.isCallOtherWork);
    EXPECT_FALSE(d.result);

    // An empty object already lacks the first member, prId, which is required.
    EXPECT_FALSE(d.assignFromJson(QJsonObject()));
}

TEST(CallWork, ClearAsignAndClearCallWork)
{
    const TCallWork source = filledRecord();
    TCallWork target;
    target.batchMessage = u"B"_s;
    target.errorMessage = u"E"_s;
    target.commits = 9;
    // Copies what describes the call but not its outcome. The batch message, the error message and
    // the count keep the target's values, and result stays false although the source has true.
    target.asign(source);
    EXPECT_EQ(target.prId, source.prId);
    EXPECT_EQ(target.offButtons, source.offButtons);
    EXPECT_EQ(target.returnValue, source.returnValue);
    EXPECT_TRUE(target.async);
    EXPECT_TRUE(target.isCallOtherWork);
    EXPECT_EQ(target.batchMessage, u"B"_s);
    EXPECT_EQ(target.errorMessage, u"E"_s);
    EXPECT_EQ(target.commits, 9);
    EXPECT_FALSE(target.result);

    TCallWork partly = filledRecord();
    // Empties the text members only; counts and flags survive. The clear() method further down
    // resets those as well.
    ClearCallWork(&partly);
    expectTexts(partly, TCallWork());
    EXPECT_EQ(partly.commits, 3);
    EXPECT_TRUE(partly.result);
    EXPECT_TRUE(partly.async);

    TCallWork all = filledRecord();
    all.clear();
    expectTexts(all, TCallWork());
    EXPECT_EQ(all.commits + all.rollbacks + all.errors + all.warnings, 0);
    EXPECT_FALSE(all.isCallOtherWork || all.result || all.async);
}

TEST(CallWork, ValueArrayRoundTrip)
{
    const TCallWork source = filledRecord();
    QVariant values;
    CallWorkToVarArray(&source, values);
    const QVariantList list = values.toList();
    // An empty first element plus the ten texts. The order is not that of the JSON: here the
    // default value at 5 comes before the buttons at 7.
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list.at(0), QVariant(QString()));
    EXPECT_EQ(list.at(5), QVariant(source.defaultValue));
    EXPECT_EQ(list.at(7), QVariant(source.offButtons));

    TCallWork back;
    back.commits = 5;
    VarArrayToCallWork(values, &back);
    expectTexts(back, source);
    // Counts are not part of the array, so the target keeps the 5 it had.
    EXPECT_EQ(back.commits, 5);

    // A list too short to hold all the members is refused with an exception.
    EXPECT_THROW(VarArrayToCallWork(QVariantList { QString(), u"P"_s }, &back), plat::Error);
}

TEST(CallWork, ServiceAddress)
{
    TqnApi api;
    api.init(u"H"_s, 220);
    // The host is used exactly as given, without adding a scheme, and an empty query adds no
    // question mark.
    EXPECT_EQ(api.getUrl(false, u"/callwork"_s, QString()), u"H:220/callwork"_s);
    EXPECT_EQ(api.getUrl(false, u"/callwork"_s, u"a=1"_s), u"H:220/callwork?a=1"_s);

    api.initModi(u"http://M"_s, 9);
    // A later init() changes the main host and port and leaves the pair set by initModi() as it
    // was.
    api.init(u"http://H2"_s, 300);
    EXPECT_EQ(api.modiHost, u"http://M"_s);
    EXPECT_EQ(api.modiPort, 9);
    // The host comes from initModi() but the port from init(), hence 300 and not 9.
    EXPECT_EQ(api.getHost(true), u"http://M:300"_s);
    // A port passed in takes the place of the stored one for this call only.
    EXPECT_EQ(api.getHost(false, 8080), u"http://H2:8080"_s);
    EXPECT_EQ(api.getUrl(true, u"/getcounter"_s, u"k=v"_s), u"http://M:300/getcounter?k=v"_s);
}

TEST(CallWork, ResultLinesAndTheirKinds)
{
    // Freezes the time, so the stamps in the expected lines can be written out as constants.
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 1, 5), QTime(9, 7, 3)));
    // The separator is global and shapes the stamp. It is saved here and restored after the lines
    // have been written.
    const QString symbol = Glb->DateSymbol;
    Glb->DateSymbol = u"/"_s;
    QStringList memo { u"earlier"_s };
    {
        TztResult result;
        // Before init() there is no list to write to, so this line is dropped without harm.
        result.addResultError(u"not added"_s);
        // The object writes into the caller's list through the pointer and keeps the lines already
        // there, so the list must outlive it.
        EXPECT_TRUE(result.init(&memo));
        result.addResult(u"plain"_s);
        result.addResultError(u"e1"_s);
        result.addResultWarning(u"w1"_s, true);
        result.addResultInfo(u"i1"_s, false);
        result.addResultError(u"e2"_s);
        // The two show calls add no lines of their own, as the exact comparison below confirms.
        result.showResultAll();
        result.showResult(true);
    }
    Glb->DateSymbol = symbol;
    EXPECT_EQ(memo,
        (QStringList { u"earlier"_s, u"plain"_s, u"XXX 2025/01/05 09:07:03 e1"_s,
            u"WWW 2025/01/05 09:07:03 w1"_s, u"[通知] 2025/01/05 09:07:03 i1"_s,
            u"XXX 2025/01/05 09:07:03 e2"_s }));
    // The kind of a line can be told only from its prefix. Lines without one, such as "plain",
    // count as none of the three.
    int errorLines = 0, warningLines = 0, infoLines = 0;
    for (const QString &line : memo) {
        errorLines += line.startsWith(u"XXX "_s);
        warningLines += line.startsWith(u"WWW "_s);
        infoLines += line.startsWith(u"[通知] "_s);
    }
    EXPECT_EQ(errorLines, 2);
    EXPECT_EQ(warningLines, 1);
    EXPECT_EQ(infoLines, 1);

    TztResult other;
    other.init(&memo);
    // Empties the caller's own list, including the lines another object had put there.
    other.clearResult();
    EXPECT_TRUE(memo.isEmpty());
}
