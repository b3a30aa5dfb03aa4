/*
 * Loads a delimited text file into the workbook member and saves that workbook under a new name,
 * so LoadFile has to come before SaveExcel.
 */
#include "upload/TAXPB108Job.h"

#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

TAXPB108Job::TAXPB108Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB108"_s;
    Caption = u"消費發票彙整通知(TAXPB108)[未完成]"_s;
}

bool TAXPB108Job::LoadFile(const QString &xFile, const QString &xDelim, QString &xMessage)
{
    // Of a longer delimiter text the first character counts: ";," splits at ";" and an empty text
    // at "|".
    xMessage.clear();
    // The loader tells an empty or unreadable file itself.
    return dm->Flexcel_OpenCSV(
        &FlexCelImport, xFile, xDelim.isEmpty() ? u'|' : xDelim.at(0), {}, u"ANSI"_s, xMessage);
}

// Writes xMessage on failure alone; after a success the caller's old text is still there, so go by
// the return value.
bool TAXPB108Job::SaveExcel(const QString &xFile, QString &xMessage)
{
    if (QFileInfo::exists(xFile)) {
        xMessage = u"檔案已存在,不能覆蓋:"_s + xFile;
        return false;
    }
    try {
        FlexCelImport.saveXlsx(xFile);
    } catch (const std::exception &e) {
        xMessage = plat::errorText(e);
        return false;
    }
    return true;
}

QN_REGISTER_JOB(TAXPB108Job, "TAXPB108")
