/*
 * Builds the tree in one pass: the path from the root to the last node is kept, so a line's level
 * alone finds its parent.
 */
#include "shell/MenuText.h"

#include <QStringList>

MenuNode ParseMenuText(const QString &text)
{
    MenuNode root;
    bool haveRoot = false;
    bool inFirstTree = false;
    QList<MenuNode *> path; // path[k]: the last node on level k
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        int level = 0;
        while (level < line.size() && (line.at(level) == u'\t' || line.at(level) == u' '))
            ++level;
        const QString caption = line.mid(level);
        if (!haveRoot) {
            root.text = caption;
            haveRoot = inFirstTree = true;
            path = { &root };
            continue;
        }
        if (level == 0)
            inFirstTree = false;
        if (!inFirstTree)
            continue;
        // After levels 0 and 1 the path holds two nodes, so a line with three tabs becomes level
        // 2.
        level = qMin(level, int(path.size()));
        MenuNode *parent = path.at(level - 1);
        parent->children.append(MenuNode { caption, {} });
        // Appending may move the siblings in memory, so pointers from this level down are dropped
        // first.
        path.resize(level);
        path.append(&parent->children.last());
    }
    return root;
}
