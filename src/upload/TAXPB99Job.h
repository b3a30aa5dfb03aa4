// C0701 platform storage annulment: consumer e-invoices of sales slips, already
// uploaded, annulled so that they can be issued again (one header per invoice).
#pragma once
#include "upload/SlipCancelJob.h"

class QN_CORE_EXPORT TAXPB99Job : public SlipCancelJob {
public:
    explicit TAXPB99Job(TdmBase *xDm);

    static QString Title();
    static QString Notes();
    QString MessageType() const override { return QStringLiteral("C0701"); }
    QString XmlPathKey() const override { return QStringLiteral("TAXPB99_XML_PATH"); }
    QString XmlPathDescription() const override;
};
