// A workbook report run from a template workbook.
//
// Tags are written in the template's text cells:
//   <#name>           replaced by the value set under name. A cell that holds
//                     nothing but the tag takes the value's type (a number stays
//                     a number); inside other text the value's text is inserted.
//   <#dataset.field>  marks its row as the band of dataset: the row is written
//                     once per record, from the first, with the field's value
//                     (numeric fields as numbers, others as their edit text, null
//                     as an empty cell); the rows below shift down (or up by one
//                     when the dataset has no record). A band row names one
//                     dataset; its cells without tags repeat on every record.
// Names are matched without regard to case. A tag whose name is neither a value
// nor a dataset field raises plat::Error. Cells without tags and sheet names are
// kept. The output is written to a temporary name and renamed into place.
#pragma once
#include "qn_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace plat {

namespace db {
class Dataset;
}

class QN_CORE_EXPORT TemplateReport {
public:
    QString templateFile;
    QString outputFile;

    void setValue(const QString &name, const QVariant &value);
    void setDataset(const QString &name, db::Dataset *dataset);
    void clear(); // forgets values and datasets

    // Loads the template, fills in the tags and saves the output; raises plat::Error.
    void run();

private:
    QMap<QString, QVariant> m_values; // by upper-cased name
    QMap<QString, db::Dataset *> m_datasets; // by upper-cased name
};

} // namespace plat
