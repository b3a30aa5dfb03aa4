#include "platform/AddressCache.h"

#include <QString>
#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

// Keys made one after another from one buffer the caller writes again: each
// key owns its characters, so each finds its own value and no other's.
TEST(AddressCache, KeysFromAReusedBufferFindOnlyTheirOwnValues)
{
    plat::AddressCache<QString, int, 4> cache;
    std::array<char16_t, 3> buffer {};
    QList<QString> keys;
    for (int i = 0; i < 8; ++i) {
        buffer = { char16_t(u'A' + i), u'x', u'y' };
        keys.append(QString(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(buffer.size())));
        cache.put(keys.last(), i);
    }
    // Four slots: each key either finds its own value or nothing, never another's.
    int found = 0;
    for (int i = 0; i < keys.size(); ++i) {
        if (const int *value = cache.find(keys[i])) {
            EXPECT_EQ(*value, i) << keys[i].toStdString();
            ++found;
        }
    }
    EXPECT_GE(found, 1);
    // Equal characters at another address are not the kept key.
    EXPECT_EQ(cache.find(QString(keys.last().constData(), keys.last().size())), nullptr);
    // A key written over after it was kept detaches: the kept characters stay the kept ones.
    QString changing = u"KEY"_s;
    changing.detach();
    cache.put(changing, 42);
    const QString kept = changing;
    changing[0] = u'Z';
    EXPECT_EQ(cache.find(changing), nullptr);
    ASSERT_NE(cache.find(kept), nullptr);
    EXPECT_EQ(*cache.find(kept), 42);
    // An empty key is never kept.
    cache.put(QString(), 7);
    EXPECT_EQ(cache.find(QString()), nullptr);
    cache.clear();
    EXPECT_EQ(cache.find(kept), nullptr);
}
