// E0401 branch number-allocation file: the ranges a head office gave its
// branches out of its allocated tracks (TAXWE, TAXWF), one header per branch,
// type, period and track numbered by the track and the lowest first number of
// its ranges, one item per range.
#pragma once
#include "upload/BranchTrackJob.h"

class QN_CORE_EXPORT TAXPB102Job : public BranchTrackJob {
public:
    explicit TAXPB102Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    void MakeMainSQL() override;
    QString MessageType() const override { return QStringLiteral("E0401"); }
    QString RootElement() const override { return QStringLiteral("BranchTrack"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB102_XML_PATH"); }
    QString XmlPathDescription() const override;

protected:
    void CurrentKey(QString &xWC001, QString &xWC003) override;
    bool StageDocument() override;
    bool DocumentFailed(const std::exception &xError) override;
    QList<QVariant> WorkbookHeading(TDataSet &xHeader) const override;
    QList<QVariant> WorkbookItem(TDataSet &xLine) const override;
    void AddMain(TDataSet &xHeader, MigDocument &xDoc) const override;
    void AddItem(TDataSet &xLine, MigDocument &xDoc) const override;
    QString ItemElement() const override { return QStringLiteral("BranchTrackItem"); }
};
