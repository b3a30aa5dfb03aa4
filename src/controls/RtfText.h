// RTF reading and writing for the rich-text columns. The columns are shared
// with programs that store RTF as the Windows rich edit control writes it
// ({\rtf1\ansi\ansicpg950\deff0{\fonttbl...}{\colortbl...}...}); Qt reads none.
#pragma once
#include "qn_export.h"

#include <QString>

class QTextDocument;

class QN_UI_EXPORT RtfText {
public:
    // True when the text is an RTF document (begins with "{\rtf").
    static bool isRtf(const QString &text);
    // Replaces the document's content with the text: RTF when it is RTF, else
    // plain text. Fonts, sizes, bold, italic, underline, text and background
    // colours, alignment, paragraphs and line breaks are kept; everything else
    // is skipped. A broken or cut-off document gives what could be read.
    static void read(const QString &text, QTextDocument &document);
    // The document as RTF (ASCII only): Chinese as \uN with a CP950 fallback.
    static QString write(const QTextDocument &document);
};
