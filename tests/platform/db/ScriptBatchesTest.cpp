#include "platform/db/ScriptBatches.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using plat::db::splitScriptBatches;

TEST(ScriptBatches, BatchesEndAtALineThatReadsGO)
{
    struct Case {
        QString script;
        QStringList batches;
    } cases[] = {
        { QString(), {} },
        { u"A\n go \nB\nC\nGO\nD\n"_s, { u"A"_s, u"B\nC"_s } }, // the text after the last GO is not run
        { u"A\r\nGo\r\nB\r\n\tgO\t\r\n"_s, { u"A\r"_s, u"B\r"_s } }, // lines keep their CR
        { u"GO\nGO\n"_s, { QString(), QString() } },
        // GO counts only alone on its line; a repeat count is not read.
        { u"SELECT 'GO'\nGOTO L\nGO 2\nGO\n"_s, { u"SELECT 'GO'\nGOTO L\nGO 2"_s } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitScriptBatches(c.script), c.batches) << c.script.toStdString();

    EXPECT_EQ(splitScriptBatches(QStringList { u"A"_s, u"B"_s, u"go"_s, u"C"_s, u"GO"_s, u"D"_s }, u"\r\n"_s),
        (QStringList { u"A\r\nB"_s, u"C"_s }));
}
