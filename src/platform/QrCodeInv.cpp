/*
 * Checks the fields of an invoice, encrypts the invoice number and random code, and joins
 * everything into one fixed-width text. QRCodeINV rejects null pointers and passes the rest to
 * computeHead, which decodes the key, validates each field it uses and asks checkText for the
 * encrypted tail. The cipher functions are bound at the first encryption and shared by later
 * calls. A failure travels back as an error code, and the head stays empty until every step has
 * succeeded.
 */
#include "platform/QrCodeInv.h"

#include "platform/OnDemandLibrary.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string.h>
#include <string>

namespace plat {

namespace {

// The initialisation vector the tax authority publishes ("Dt8lyToo17X/XkXaQvihuA==").
constexpr std::array<unsigned char, 16> kIv { 0x0e, 0xdf, 0x25, 0xc9, 0x3a, 0x28, 0xd7, 0xb5, 0xff, 0x5e,
    0x45, 0xda, 0x42, 0xf8, 0xa1, 0xb8 };

bool isDigits(const char *text, size_t length)
{
    // The length is compared first, so a shorter text is not read past its terminator and a longer
    // one fails.
    if (std::strlen(text) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool isInvoiceNumber(const char *text)
{
    return std::strlen(text) == 10 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z'
        && isDigits(text + 2, 8);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The 32 hexadecimal digits as 16 bytes.
bool keyBytes(const char *text, std::array<unsigned char, 16> &key)
{
    if (std::strlen(text) != 32)
        return false;
    // Digit pairs are read high first: "1f" gives 1 * 16 + 15 = 31. A bad pair stops the loop with
    // earlier bytes already stored, so the caller has to wipe key on failure too.
    for (size_t i = 0; i < 16; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// A whole amount: halves away from zero; false when negative, too large or not a number.
bool wholeAmount(double value, unsigned long &amount)
{
    // NaN would slip through the range test below, since both comparisons with it are false, and
    // converting it to an integer is undefined.
    if (!std::isfinite(value))
        return false;
    const double rounded = std::round(value);
    // Tested after rounding: -0.4 becomes zero and passes, -0.5 becomes -1 and fails. The upper
    // limit keeps the amount within eight hex digits.
    if (rounded < 0 || rounded > 4294967295.0)
        return false;
    amount = static_cast<unsigned long>(rounded);
    return true;
}

// OpenSSL's cipher, loaded with the first QR code: most runs print none.
struct Cipher {
    decltype(&EVP_CIPHER_CTX_new) ctxNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) ctxFree = nullptr;
    decltype(&EVP_aes_128_cbc) aes128Cbc = nullptr;
    decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&EVP_EncodeBlock) encodeBlock = nullptr;
    QString error;
};

const Cipher &cipherFunctions()
{
    // A function-local static: the library is opened once even with several threads calling, and a
    // failed load is not tried again in this process.
    static const Cipher functions
        = plat::openFunctions<Cipher>(QN_CRYPTO_SONAME, [](plat::OnDemandLibrary &library, Cipher &f) {
              return library.bind(f.ctxNew, "EVP_CIPHER_CTX_new")
                  && library.bind(f.ctxFree, "EVP_CIPHER_CTX_free")
                  && library.bind(f.aes128Cbc, "EVP_aes_128_cbc")
                  && library.bind(f.encryptInit, "EVP_EncryptInit_ex")
                  && library.bind(f.encryptUpdate, "EVP_EncryptUpdate")
                  && library.bind(f.encryptFinal, "EVP_EncryptFinal_ex")
                  && library.bind(f.encodeBlock, "EVP_EncodeBlock");
          });
    return functions;
}

// base64(AES-128-CBC(plain)) with PKCS#7 padding; false without the cipher.
bool checkText(const std::string &plain, const std::array<unsigned char, 16> &key, std::string &text)
{
    const Cipher &evp = cipherFunctions();
    if (!evp.error.isEmpty())
        return false;
    EVP_CIPHER_CTX *ctx = evp.ctxNew();
    if (!ctx)
        return false;
    unsigned char cipher[64];
    int length = 0, last = 0;
    // Padding adds 1 to 16 bytes, so at most 32 plain bytes become 48 and fit in cipher. The 14
    // characters passed by computeHead become one block of 16, which encodes to 24 characters.
    const bool ok = plain.size() <= 32
        && evp.encryptInit(ctx, evp.aes128Cbc(), nullptr, key.data(), kIv.data()) == 1
        && evp.encryptUpdate(ctx, cipher, &length, reinterpret_cast<const unsigned char *>(plain.data()),
               static_cast<int>(plain.size()))
            == 1
        && evp.encryptFinal(ctx, cipher + length, &last) == 1;
    // Freed before ok is tested, so a failed step does not leak the context.
    evp.ctxFree(ctx);
    if (!ok)
        return false;
    unsigned char encoded[4 * sizeof cipher / 3 + 4];
    const int encodedLength = evp.encodeBlock(encoded, cipher, length + last);
    text.assign(reinterpret_cast<const char *>(encoded), static_cast<size_t>(encodedLength));
    explicit_bzero(cipher, sizeof cipher);
    return true;
}

int computeHead(const char *invoiceNumber, const char *invoiceDate, const char *randomNumber,
    double salesAmount, double totalAmount, const char *buyerIdentifier, const char *sellerIdentifier,
    const char *aesKey, std::string &head)
{
    std::array<unsigned char, 16> key {};
    if (!keyBytes(aesKey, key)) {
        explicit_bzero(key.data(), key.size());
        return qrBadKey;
    }
    // The first failing check decides the code. None of them returns directly, so each path from
    // here reaches the wipe of the key.
    int code = qrOk;
    unsigned long sales = 0, total = 0;
    if (!isInvoiceNumber(invoiceNumber))
        code = qrBadInvoiceNumber;
    else if (!isDigits(invoiceDate, 7))
        code = qrBadDate;
    else if (!isDigits(randomNumber, 4) && std::strcmp(randomNumber, "    ") != 0)
        code = qrBadRandomCode;
    else if (!wholeAmount(salesAmount, sales) || !wholeAmount(totalAmount, total))
        code = qrBadAmount;
    else if (!isDigits(buyerIdentifier, 8) || !isDigits(sellerIdentifier, 8))
        code = qrBadBusinessNumber;
    std::string check;
    if (code == qrOk && !checkText(std::string(invoiceNumber) + randomNumber, key, check))
        code = qrCipherFailed;
    explicit_bzero(key.data(), key.size());
    if (code != qrOk)
        return code;
    char amounts[17];
    // Zero-padded to keep the later fields at fixed positions: 1050 and 1103 give
    // "0000041a0000044f", 16 characters and the terminator.
    std::snprintf(amounts, sizeof amounts, "%08lx%08lx", sales, total);
    head = std::string(invoiceNumber) + invoiceDate + randomNumber + amounts + buyerIdentifier
        + sellerIdentifier + check;
    return qrOk;
}

} // namespace

void QRCodeINV(const char *invoiceNumber, const char *invoiceDate, const char *invoiceTime,
    const char *randomNumber, double salesAmount, double taxAmount, double totalAmount,
    const char *buyerIdentifier, const char *representIdentifier, const char *sellerIdentifier,
    const char *businessIdentifier, const char *aesKey, char *result, int *errorCode)
{
    (void)taxAmount;
    std::string head;
    int code = qrMissingArgument;
    // invoiceTime, representIdentifier and businessIdentifier must not be null either, though
    // their contents are not read.
    if (invoiceNumber && invoiceDate && invoiceTime && randomNumber && buyerIdentifier && representIdentifier
        && sellerIdentifier && businessIdentifier && aesKey)
        code = computeHead(invoiceNumber, invoiceDate, randomNumber, salesAmount, totalAmount,
            buyerIdentifier, sellerIdentifier, aesKey, head);
    if (result) {
        // A complete head is 77 characters, so the limit does not cut it. After an error head is
        // empty and result becomes an empty string.
        const size_t n = std::min(head.size(), size_t(QRCodeINVBufferSize - 1));
        std::memcpy(result, head.data(), n);
        result[n] = '\0';
    }
    if (errorCode)
        *errorCode = code;
}

} // namespace plat
