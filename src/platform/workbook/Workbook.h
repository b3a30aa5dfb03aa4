// An in-memory workbook: sheets of typed cells, saved as .xlsx and loaded
// from .xlsx. Rows and columns count from 1.
#pragma once
#include "qn_export.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat {

enum class CellType { Empty, Number, Text };

class QN_CORE_EXPORT Workbook {
public:
    // A new workbook with sheetCount empty sheets "Sheet1", "Sheet2", ...; the first is active.
    void newFile(int sheetCount = 1);

    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const; // 1-based
    void setSheetName(int sheet, const QString &name);
    int activeSheet() const { return m_active; }
    void setActiveSheet(int sheet);

    // The active sheet's cells.
    void setNumber(int row, int col, double value);
    void setText(int row, int col, const QString &text);
    // The "general" conversion of typed input: a number when the text reads as one, else text.
    void setGeneral(int row, int col, const QString &text);
    void clearCell(int row, int col);
    CellType cellType(int row, int col) const;
    QVariant cellValue(int row, int col) const; // double, QString or invalid
    QString cellText(int row, int col) const; // numbers in their shortest form
    int maxRow() const;
    int maxCol() const;

    // Raise plat::Error on failure.
    void saveXlsx(const QString &fileName) const;
    void loadXlsx(const QString &fileName);

private:
    struct Sheet {
        QString name;
        QMap<QPair<int, int>, QVariant> cells;
    };
    Sheet &active();
    const Sheet &active() const;

    QList<Sheet> m_sheets;
    int m_active = 1;
};

} // namespace plat
