// The conditions both return forms open with: the return kind (shown, not
// changed), the start month, the declaration mode, the declaring company and
// the units of a consolidated declaration.
#pragma once
#include "qn_export.h"

class QVBoxLayout;
class QWidget;
class TZTBtnEdit;
class TZTMultiSelect;
class TztComboBox;
class TztDBEdit;

struct QN_UI_EXPORT ReturnConditions {
    TztComboBox *cbo01 = nullptr; // "報表種類"
    TztDBEdit *me02 = nullptr; // "選擇所屬起始年月"
    TztComboBox *cbo03 = nullptr; // "申報方式"
    TZTBtnEdit *ed04 = nullptr; // "選擇申報公司"
    TZTMultiSelect *sp06 = nullptr; // "選擇各單位申報公司", mode 2 only

    // Builds them on the page, at the top of its condition layout.
    static ReturnConditions Add(QWidget *xPage, QVBoxLayout *xLayout);
    // The units only for a consolidated declaration, and the company's caption to match.
    void ModeChanged() const;
};
