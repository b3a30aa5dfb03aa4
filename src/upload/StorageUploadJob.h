// The frame of the platform storage uploads in MIG 4.1 (F0401 issue, F0501
// void, F0701 cancellation of B2C invoices): what the uploads from sales slips
// and from cashier bills share. It gives the message, its output folder in the
// Turnkey tree ("UpCast\B2SSTORAGE\<type>\SRC" under "_TURNKEY_PATH"), the
// staging statements and the document read back from the staging; a job adds
// its selection (qryMain, prepared after this MakeMainSQL), the key and the
// staging of each selected invoice (CurrentKey, StageDocument) and the mark on
// its sources (MarkSources). Each invoice goes through the frame's own step:
// staged and marked in one transaction, its file placed after the commit.
//
// Source is the frame the job reads its documents with: MigBatchJob, or one
// built on it such as SlipInvoiceJob for sales slips.
#pragma once
#include "mig/InvoiceMessages.h"
#include "mig/MigBatchJob.h"
#include "platform/Errors.h"

#include <type_traits>

template<class Source> class StorageUploadJob : public Source {
    static_assert(std::is_base_of_v<MigBatchJob, Source>);

public:
    QString XmlPathKey() const override { return QString(); }
    QString TurnkeyFolder() const override
    {
        return QStringLiteral("UpCast\\B2SSTORAGE\\") + this->MessageType() + QStringLiteral("\\SRC");
    }

protected:
    using Source::Source;

    void MakeMainSQL() override
    {
        Source::MakeMainSQL();
        this->FHaveMainSQL = false;
        this->PrepareStaging();
    }
    // A failing statement ends the run; the invoices before it keep their files and marks.
    bool DocumentFailed(const std::exception &xError) override
    {
        this->addResultError(this->FailureText(xError));
        return false;
    }
    // Invoice numbers from a list and a range, as the forms name them.
    void DeclareNumberConditions()
    {
        this->DeclareCondition(QStringLiteral("sp03"), QStringLiteral("選擇發票號碼"), ConditionKind::List);
        this->DeclareCondition(QStringLiteral("sp04"), QStringLiteral("選擇發票號碼"), ConditionKind::Range);
        this->FNumberList = QStringLiteral("sp03");
        this->FNumberRange = QStringLiteral("sp04");
    }
};
