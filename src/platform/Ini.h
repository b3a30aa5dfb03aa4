// INI files with the Windows profile semantics: sections and keys match without
// regard to case, values are read trimmed (and unquoted) into a bounded buffer,
// the file and its section are created on the first write. The file is kept in
// the system code page (CP950); a file with a UTF-8 byte-order mark is read as UTF-8.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>

namespace plat::ini {

// The value, or def when the file, section or key is missing. Values are cut to
// bufferChars - 1 characters, as the profile reader's buffer did.
QN_CORE_EXPORT QString readString(const QString &file, const QString &section, const QString &key,
    const QString &def, int bufferChars = 2048);
QN_CORE_EXPORT int readInteger(const QString &file, const QString &section, const QString &key, int def);
// "1"/"0" as stored; any other number counts as true.
QN_CORE_EXPORT bool readBool(const QString &file, const QString &section, const QString &key, bool def);
// Writes one value (creating file and section); false when the file cannot be written.
QN_CORE_EXPORT bool writeString(
    const QString &file, const QString &section, const QString &key, const QString &value);
QN_CORE_EXPORT bool writeInteger(const QString &file, const QString &section, const QString &key, int value);
QN_CORE_EXPORT bool writeBool(const QString &file, const QString &section, const QString &key, bool value);
QN_CORE_EXPORT QStringList readSection(const QString &file, const QString &section); // its keys
QN_CORE_EXPORT QStringList readSections(const QString &file);
QN_CORE_EXPORT bool sectionExists(const QString &file, const QString &section);
QN_CORE_EXPORT bool eraseSection(const QString &file, const QString &section);
QN_CORE_EXPORT bool deleteKey(const QString &file, const QString &section, const QString &key);

// Gathers the writes of its scope: a file written meanwhile is saved once, when
// the outermost batch ends, however it ends (an exception still saves what was
// set). Reads inside the batch see the values written. A write that leaves a
// file as it was saves nothing, in a batch or not.
class QN_CORE_EXPORT Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    // Saves the files written so far; false when one could not be written. A
    // caller that must tell a failure calls it: the end of the batch saves
    // silently.
    bool save();
};

// Why the file stands but cannot be read (no permission); empty when it was read
// or is missing. Such a file is never written: every write to it fails.
QN_CORE_EXPORT QString readFailure(const QString &file);

// The reason the last write or save of this thread failed.
QN_CORE_EXPORT QString lastError();

// How many times this process has saved an INI file.
QN_CORE_EXPORT quint64 saveCount();
// How many times this process has read an INI file from the disk (not from memory).
QN_CORE_EXPORT quint64 loadCount();

} // namespace plat::ini
