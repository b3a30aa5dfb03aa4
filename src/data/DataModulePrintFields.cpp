// E-invoice print fields: the routines of the data module's unit, on a
// PrintFieldsService that reads the QR key's site parameter through the
// program's data module.
#include "data/dmBase.h"

#include "data/PrintFieldsService.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

void PrepareEInvoicePrintFields(const QString &xLeftFile, const QString &xRightFile, TDataSet *xQuery,
    bool xItemsInLeft, int xItemLimit, QString &xLeftQR, bool xCodes)
{
    // The service lives for this one call. Its callback captures nothing and looks at dmMIS only
    // when the service asks for a parameter.
    PrintFieldsService service(
        [](const QString &xID, const QString &xValue, const QString &xType, const QString &xPS) {
            // Thrown only when a parameter is really requested, so print fields that need none can
            // be prepared without a data module.
            if (!dmMIS)
                throw plat::Error(u"The QR key needs the data module's site parameters"_s);
            return dmMIS->DoGetCMSKB(xID, xValue, xType, xPS);
        });
    service.PrepareEInvoicePrintFields(
        xLeftFile, xRightFile, xQuery, xItemsInLeft, xItemLimit, xLeftQR, xCodes);
}

int CallQRCodeINV(const QByteArray &xInvoiceNo, const QByteArray &xDate, const QByteArray &xTime,
    const QByteArray &xRandom, double xSales, double xTax, double xTotal, const QByteArray &xBuyer,
    const QByteArray &xSeller1, const QByteArray &xSeller2, const QByteArray &xSeller3,
    const QByteArray &xKey, QByteArray &xHead)
{
    // A static call that takes the key as an argument, so unlike PrepareEInvoicePrintFields it
    // needs neither dmMIS nor a service object.
    return PrintFieldsService::CallQRCodeINV(xInvoiceNo, xDate, xTime, xRandom, xSales, xTax, xTotal, xBuyer,
        xSeller1, xSeller2, xSeller3, xKey, xHead);
}

void SaveQRCodeBitmap(const QString &xFileName, const QString &xData, int xQuietZone, int xEncoding)
{
    PrintFieldsService::SaveQRCodeBitmap(xFileName, xData, xQuietZone, xEncoding);
}
