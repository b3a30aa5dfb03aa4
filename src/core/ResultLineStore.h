// Lines of text held one after another as UTF-8, for the result lines of a run.
// Past a small bound the lines move to an unnamed temporary file and only where
// each line ends stays in memory (8 bytes a line): a run of many documents keeps
// neither a string object nor the line's text in memory for each.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;

class QN_CORE_EXPORT ResultLineStore {
public:
    ResultLineStore();
    ~ResultLineStore();
    ResultLineStore(const ResultLineStore &) = delete;
    ResultLineStore &operator=(const ResultLineStore &) = delete;

    void append(const QString &xLine);
    void clear();
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QString at(qsizetype xIndex) const;
    QStringList toList() const;
    // The lines joined by "\n", as UTF-8 (for the message log, without a string of it).
    QByteArray utf8Text() const;
    // The same as a string, made at its size from the file a piece at a time.
    QString text() const;
    // How many bytes of the lines stay in memory (the rest are in the file).
    qsizetype bytesInMemory() const { return m_tail.size(); }

    // Lines beyond this many bytes in memory go to the file.
    static constexpr qsizetype kMemoryBytes = 64 * 1024;

private:
    bool spill();
    QByteArray readFile(qint64 xFrom, qint64 xLength) const;

    QByteArray m_tail; // the lines not in the file, "\n" after each
    std::vector<qint64> m_ends; // where each line ends, counted over the file and then the tail
    qint64 m_fileBytes = 0; // the lines in the file, "\n" after each
    mutable std::unique_ptr<QFile> m_file;
    bool m_fileFailed = false; // the file could not be written: the lines stay in memory
};
