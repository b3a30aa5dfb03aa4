// E-invoice print fields: the barcode, the two QR texts and their bitmaps,
// written into the print query's row; the QR key comes from the row or from
// the site parameter _QRCODE_KEY.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QN_CORE_EXPORT PrintFieldsService {
public:
    // A site parameter by id, default, type and note (TdmBase.DoGetCMSKB of the program's data module).
    using SiteParameter
        = std::function<QString(const QString &, const QString &, const QString &, const QString &)>;

    explicit PrintFieldsService(SiteParameter siteParameter);

    // xCodes false: the format prints no barcode or QR code, so a missing key leaves the QR texts
    // and bitmaps out instead of stopping the print.
    void PrepareEInvoicePrintFields(const QString &xLeftFile, const QString &xRightFile, TDataSet *xQuery,
        bool xItemsInLeft, int xItemLimit, QString &xLeftQR, bool xCodes = true);
    static int CallQRCodeINV(const QByteArray &xInvoiceNo, const QByteArray &xDate, const QByteArray &xTime,
        const QByteArray &xRandom, double xSales, double xTax, double xTotal, const QByteArray &xBuyer,
        const QByteArray &xSeller1, const QByteArray &xSeller2, const QByteArray &xSeller3,
        const QByteArray &xKey, QByteArray &xHead);
    static void SaveQRCodeBitmap(
        const QString &xFileName, const QString &xData, int xQuietZone, int xEncoding);

private:
    QString qrKey(TDataSet *query);

    SiteParameter FSiteParameter;
};
