// No password, key or token is built into the program's libraries: the site sets
// each one (settings "Secrets/...").
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A text as the libraries may hold it: UTF-8 (char literals) or UTF-16 (u"" literals).
bool holds(const QByteArray &bytes, const QString &text)
{
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}

TEST(BuiltInSecrets, TheLibrariesHoldNoneOfTheFormerBuiltInSecrets)
{
    // The former built-in administrator, update, user-switch update, update server
    // and API passwords.
    const QStringList former { u"lotus7315"_s, u"jhbq"_s, u"plumb905"_s, u"wvk53817402"_s };
    struct Library {
        QString file, knownText; // a text each library holds, so the search is shown to find texts
    };
    const QList<Library> libraries {
        { QString::fromUtf8(QN_CORE_LIBRARY), u"apiGetConnectionString 回傳有誤:"_s },
        { QString::fromUtf8(QN_UI_LIBRARY), u"管理員測試用"_s },
    };
    for (const Library &library : libraries) {
        const QByteArray bytes = qntest::fileBytes(library.file);
        ASSERT_GT(bytes.size(), 100000) << library.file.toStdString();
        EXPECT_TRUE(holds(bytes, library.knownText)) << library.file.toStdString();
        for (const QString &secret : former)
            EXPECT_FALSE(holds(bytes, secret))
                << QFileInfo(library.file).fileName().toStdString() << " holds " << secret.toStdString();
    }
}

} // namespace
