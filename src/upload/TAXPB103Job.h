// E0402 blank unused-track file: the blank ranges a head office or its
// branches left in a period (TAXWF.WF010/WF011), one header per head office,
// branch, type, period and track, one item per blank range. A header is
// numbered by its track followed by the branch number, so a branch with blank
// ranges in several tracks of one period keeps one document per track.
#pragma once
#include "upload/BranchTrackJob.h"

class QN_CORE_EXPORT TAXPB103Job : public BranchTrackJob {
public:
    explicit TAXPB103Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("E0402"); }
    QString RootElement() const override { return QStringLiteral("BranchTrackBlank"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB103_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    bool DocumentFailed(const std::exception &xError) override;
    QList<QVariant> WorkbookHeading(TDataSet &xHeader) const override;
    QList<QVariant> WorkbookItem(TDataSet &xLine) const override;
    void AddMain(TDataSet &xHeader, MigDocument &xDoc) const override;
    void AddItem(TDataSet &xLine, MigDocument &xDoc) const override;
    QString ItemElement() const override { return QStringLiteral("BranchTrackBlankItem"); }
};
