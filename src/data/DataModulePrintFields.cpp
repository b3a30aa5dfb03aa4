// E-invoice print fields: the barcode, the two QR texts and their bitmaps.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

void PrepareEInvoicePrintFields(const QString &, const QString &, TDataSet *, bool, int, QString &)
{
    plat::notBuiltYet(u"PrepareEInvoicePrintFields"_s);
}

int CallQRCodeINV(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &, double,
    double, double, const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &,
    const QByteArray &, QByteArray &)
{
    plat::notBuiltYet(u"CallQRCodeINV"_s);
}

void SaveQRCodeBitmap(const QString &, const QString &, int, int)
{
    plat::notBuiltYet(u"SaveQRCodeBitmap"_s);
}
